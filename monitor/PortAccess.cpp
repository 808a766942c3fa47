/*
 * Turns the reason port access is off into the text a user reads: a line with the reason, advice
 * picked by the cause, and a full message joining the two. The accessOffMessage that takes just a
 * status looks the advice up with accessOffAdvice and hands over to the overload that takes the
 * advice as text, so a caller can also pass advice of its own. Nothing is kept between calls, so
 * they may come in any order.
 */
#include "PortAccess.h"

namespace scandeck {
namespace {

// Begins with a blank because it is joined straight onto a finished sentence.
constexpr const char* kAgain = " Then switch monitoring on again.";
constexpr const char* kGuide = "the README, section \"Watching a drive\"";

bool endsSentence(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    const char last = text.back();
    return last == '.' || last == '!' || last == '?';
}

} // namespace

std::string accessOffLine(const std::string& reason) {
    return "Port access is off: " + reason;
}

// The switch has no default, so a compiler that checks switches over an enum can point out a cause
// added later. Until it gets a case, such a cause falls through to the general advice after the
// switch, as the last three causes do on purpose.
std::string accessOffAdvice(AccessOffCause cause) {
    switch (cause) {
    case AccessOffCause::Missing:
        return std::string("Install the ScanDeck package, or put scandeck-ports beside the editor "
                           "and give it its rights as ") +
               kGuide + " explains." + kAgain;
    case AccessOffCause::NotPermitted:
        return std::string("Only members of the group scandeck may run scandeck-ports. Join it "
                           "(sudo usermod -aG scandeck $USER) and log in again.") +
               kAgain;
    case AccessOffCause::CannotStart:
        return std::string("Check that scandeck-ports is the helper of this ScanDeck and is "
                           "installed as ") +
               kGuide + " explains." + kAgain;
    case AccessOffCause::Refused:
        return std::string("Free the channel from its driver, or choose another channel: "
                           "right-click the Monitoring group. If the reason names a missing "
                           "right, reinstall the package so that scandeck-ports gets its rights "
                           "back (") +
               kGuide + ")." + kAgain;
    case AccessOffCause::Withdrawn:
        return std::string("A driver may have taken the channel while it was watched: free it "
                           "again (") +
               kGuide + ")." + kAgain;
    case AccessOffCause::Unsupported:
        return "There are two ways to watch a drive:\n"
               "- ScanDeck Live: start this PC from a ScanDeck Live stick and watch the drive "
               "there.\n"
               "- The simulated drive, to practise on this PC: start \"ScanDeck (simulated "
               "drive)\" from the Start menu.";
    case AccessOffCause::Ended:
    case AccessOffCause::NoAnswer:
    case AccessOffCause::Broken:
        break;
    }
    return std::string("Switching monitoring on again starts scandeck-ports anew. If this comes "
                       "back, check that it is the helper of this ScanDeck.");
}

std::string accessOffMessage(const PortAccessStatus& status) {
    return accessOffMessage(status, accessOffAdvice(status.cause));
}

std::string accessOffMessage(const PortAccessStatus& status, const std::string& advice) {
    if (status.cause == AccessOffCause::Unsupported) {
        // Information, not an error: nothing on this system can turn access on.
        return "The registers of this PC's drives cannot be read from Windows: " + status.reason +
               ".\n\n" + advice;
    }
    // The reason may come with or without an end mark: "the port helper ended" gains a full stop
    // here, while a reason ending in "?" stays as it is.
    std::string message = accessOffLine(status.reason);
    if (!endsSentence(message)) {
        message += '.';
    }
    return message + "\n\nUntil it is on, every register shows 00.\n\n" + advice;
}

} // namespace scandeck
