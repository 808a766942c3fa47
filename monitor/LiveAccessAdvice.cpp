/*
 * Chooses what a user of ScanDeck Live is told to do when port access is off, and joins that
 * advice to the general message. The cause decides first; for a refusal the wording of the reason
 * decides further. The choice therefore depends on phrases in text that is made elsewhere.
 */
#include "LiveAccessAdvice.h"

namespace scandeck {
namespace {

constexpr const char* kFirstEntry =
    "Restart the PC and choose the first entry of the boot menu, \"ScanDeck (IDE channels left "
    "free for watching)\": the second one loads the IDE drivers, which then own the channels.";
constexpr const char* kIdeMode =
    "This PC shows no IDE channel: its disk controller works in AHCI (or RAID) mode. Switch the "
    "controller to IDE mode (also called compatible or legacy) in the PC's firmware setup, then "
    "start ScanDeck Live again.";
constexpr const char* kDamaged =
    "This ScanDeck Live stick may be damaged: write the image to it again on another PC.";
constexpr const char* kAgain = " Then switch monitoring on again.";

// An exact, case-sensitive search: if the wording of a reason changes, the phrases below must
// change with it, or the advice falls back to choosing another channel.
bool mentions(const std::string& reason, const char* words) {
    return reason.find(words) != std::string::npos;
}

} // namespace

std::string liveAccessOffAdvice(AccessOffCause cause, const std::string& reason) {
    switch (cause) {
    case AccessOffCause::Refused:
        // Tested first, so a reason that names both a kernel driver and an AHCI controller gets
        // the boot menu advice.
        if (mentions(reason, "driven by kernel driver")) {
            return kFirstEntry;
        }
        // No channel at the default place: the PC's own channels are hidden behind AHCI.
        if (mentions(reason, "AHCI controller") || mentions(reason, "RAID controller") ||
            mentions(reason, "no channel has its command block")) {
            return kIdeMode;
        }
        return std::string("Choose another channel: right-click the Monitoring group.") + kAgain;
    case AccessOffCause::Withdrawn:
        return std::string("A driver took the channel while it was watched. ") + kFirstEntry;
    case AccessOffCause::Missing:
    case AccessOffCause::NotPermitted:
    case AccessOffCause::CannotStart:
    case AccessOffCause::Unsupported:
        return kDamaged;
    case AccessOffCause::Ended:
    case AccessOffCause::NoAnswer:
    case AccessOffCause::Broken:
        // These causes share the advice after the switch, which also serves as the result for a
        // value that no case names.
        break;
    }
    return std::string("Switching monitoring on again starts the port helper anew. If this comes "
                       "back, restart the PC with ScanDeck Live.");
}

std::string liveAccessOffMessage(const PortAccessStatus& status) {
    return accessOffMessage(status, liveAccessOffAdvice(status.cause, status.reason));
}

} // namespace scandeck
