#include "UnavailablePortReader.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using scandeck::PortAccessState;

// The state goes from Closed to Off only through the failed open, so the order of calls matters
// here. Reads after that failure must still return zero.
TEST(UnavailablePortReader, IsOffFromTheFirstOpenWithItsReasonAndReadsZeros) {
    scandeck::UnavailablePortReader reader(scandeck::windowsPortAccessReason());
    EXPECT_EQ(reader.accessStatus().state, PortAccessState::Closed);
    EXPECT_FALSE(reader.OpenDriver());
    const scandeck::PortAccessStatus status = reader.accessStatus();
    EXPECT_EQ(status.state, PortAccessState::Off);
    EXPECT_EQ(status.cause, scandeck::AccessOffCause::Unsupported);
    EXPECT_EQ(reader.ReadByte(0x177), 0);
    EXPECT_EQ(reader.ReadWord(0x170), 0);
    reader.CloseDriver();
    EXPECT_EQ(reader.accessStatus().state, PortAccessState::Closed);
}

// On Windows nothing can turn access on: the box says so in Windows' words and names the two
// ways to watch a drive, with nothing to type and no register values to wait for.
TEST(UnavailablePortReader, WindowsMessageNamesTheTwoWaysToWatchADrive) {
    const std::string reason = scandeck::windowsPortAccessReason();
    EXPECT_EQ(reason.find('\n'), std::string::npos);
    const std::string message = scandeck::accessOffMessage(
        {PortAccessState::Off, scandeck::AccessOffCause::Unsupported, reason});
    EXPECT_EQ(message.rfind("The registers of this PC's drives cannot be read from Windows: ", 0),
              0u)
        << message;
    for (const char* named :
         {"ScanDeck Live", "\"ScanDeck (simulated drive)\" from the Start menu"}) {
        EXPECT_NE(message.find(named), std::string::npos) << named;
    }
    for (const char* absent : {"Until it is on", "00", "--", "scandeck ", "Install"}) {
        EXPECT_EQ(message.find(absent), std::string::npos) << absent;
    }
}

} // namespace
