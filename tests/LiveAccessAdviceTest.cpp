// The advice on ScanDeck Live: what the technician can do there, for each way access goes off,
// and never a package, a command or a driver to unload.

#include "LiveAccessAdvice.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using scandeck::AccessOffCause;

// Checks the whole message for its opening and the expected step, then the advice alone for words
// that must not appear in it.
TEST(LiveAccessAdvice, NamesWhatCanBeDoneOnTheLiveSystem) {
    struct Case {
        AccessOffCause cause;
        std::string reason;
        std::string says; // a part of the advice
    };
    // The same cause can need different advice: the Refused cases lead to the boot menu, the
    // firmware setup or the Monitoring group, so the reason text has a part in the choice.
    const Case cases[] = {
        {AccessOffCause::Refused,
         "the port helper refused: channel 0000:00:01.1/1 at 0x170 is driven by kernel driver "
         "ata_piix",
         "choose the first entry of the boot menu"},
        {AccessOffCause::Withdrawn,
         "the port helper stopped serving: channel 0000:00:01.1/1 at 0x170 is driven by kernel "
         "driver ata_piix",
         "choose the first entry of the boot menu"},
        {AccessOffCause::Refused,
         "the port helper refused: no channel has its command block at 0x170",
         "IDE mode (also called compatible or legacy) in the PC's firmware setup"},
        {AccessOffCause::Refused,
         "the port helper refused: channel 0000:00:1f.2/0 is unsupported: AHCI controller (class "
         "0x010601) has no I/O-port task file: switch it to IDE mode in the firmware setup",
         "IDE mode (also called compatible or legacy)"},
        {AccessOffCause::Refused,
         "the port helper refused: channel 0000:00:0d.0/1 at 0x9000 is off: I/O decoding is "
         "disabled",
         "right-click the Monitoring group"},
        {AccessOffCause::Missing, "/opt/scandeck/bin/scandeck-ports: No such file or directory",
         "write the image to it again"},
        {AccessOffCause::NotPermitted, "scandeck-ports: Permission denied", "write the image"},
        {AccessOffCause::CannotStart, "scandeck-ports: Exec format error", "write the image"},
        {AccessOffCause::Ended, "the port helper ended", "Switching monitoring on again"},
        {AccessOffCause::NoAnswer, "the port helper did not answer", "restart the PC"},
        {AccessOffCause::Broken, "the port helper's answer was cut short", "restart the PC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const std::string message =
            scandeck::liveAccessOffMessage({scandeck::PortAccessState::Off, c.cause, c.reason});
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        // Searching backwards from position 0 can match at the start only, so 0 means that the
        // message begins with the reason.
        EXPECT_EQ(message.rfind("Port access is off: " + c.reason, 0), 0u) << message;
        // The advice is fetched without the reason, because some reasons contain forbidden words
        // themselves, such as "scandeck-ports" or the "command" in "command block".
        const std::string advice = scandeck::liveAccessOffAdvice(c.cause, c.reason);
        // The search minds upper and lower case; "nstall" lacks its first letter so that it
        // catches both "Install" and "install".
        for (const char* never : {"nstall", "sudo", "usermod", "$", "Free the channel", "unbind",
                                  "modprobe", "README", "scandeck-ports", "command"}) {
            EXPECT_EQ(advice.find(never), std::string::npos) << never << " in: " << advice;
        }
    }
}

} // namespace
