/*
 * Checks the port reader for systems without port access: opening it fails with a stated reason,
 * reads give zero, and closing returns it to its first state.
 */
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

TEST(UnavailablePortReader, WindowsReasonIsOneLineThatPointsToTheReadme) {
    const std::string reason = scandeck::windowsPortAccessReason();
    EXPECT_EQ(reason.find('\n'), std::string::npos);
    EXPECT_NE(reason.find("README, section \"ScanDeck on Windows\""), std::string::npos);
    EXPECT_NE(reason.find("simulated drive"), std::string::npos);
    // The box gives the reason and what to do, and names no driver to install.
    const std::string message = scandeck::accessOffMessage(
        {PortAccessState::Off, scandeck::AccessOffCause::Unsupported, reason});
    // The full message must offer the simulated drive as a way on.
    EXPECT_NE(message.find("scandeck --simulate SCENARIO"), std::string::npos);
    EXPECT_EQ(message.find("Install"), std::string::npos);
}

} // namespace
