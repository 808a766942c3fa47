// The one channel-ID grammar that the editor, the helper and the tool share, run against one
// table of IDs.

#include "ChannelId.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// Runs each row of one table through both parseChannelId and isChannelId and requires the two to
// agree on what counts as a channel ID. A row carries either the parts expected from the split or
// a null address, and the null alone marks the ID as one to refuse. A further form to accept or
// refuse therefore needs only a new row.
struct IdCase {
    const char* id;
    const char* address; // nullptr: no channel ID
    unsigned number;
    const char* why;
};

// The domain has four digits, or five to eight without a leading zero: 10000: is accepted, while
// 00000: and the nine-digit 100000000: are refused. In refused rows the number is a filler that is
// not compared.
constexpr IdCase kIdCases[] = {
    {"0000:00:01.1/1", "0000:00:01.1", 1, "the legacy secondary channel"},
    {"0000:00:1f.2/0", "0000:00:1f.2", 0, "the highest device"},
    {"0000:03:00.0/0", "0000:03:00.0", 0, "a native-mode card"},
    {"0000:04:00.0/9", "0000:04:00.0", 9, "the highest channel number"},
    {"10000:e1:00.7/9", "10000:e1:00.7", 9, "a five-digit domain"},
    {"ffffffff:ff:1f.7/2", "ffffffff:ff:1f.7", 2, "the longest domain"},
    {"", nullptr, 0, "empty"},
    {"0000:00:01.1", nullptr, 0, "no channel number"},
    {"0000:00:01.1/", nullptr, 0, "empty channel number"},
    {"0000:03:00.0/12", nullptr, 0, "two digits: no function has ten channels"},
    {"0000:00:1f.1/12", nullptr, 0, "two digits, which the helper always refused"},
    {"0000:00:01.1/01", nullptr, 0, "leading zero"},
    {"0000:00:01.1/123", nullptr, 0, "three-digit channel"},
    {"0000:00:01.1/00000000000000000000000000000001", nullptr, 0, "a long number"},
    {"0000:00:1F.1/1", nullptr, 0, "upper case"},
    {"0000:00:1F.2/3", nullptr, 0, "upper case, which the kernel never writes"},
    {"000:00:01.1/1", nullptr, 0, "short domain"},
    {"00000:00:01.1/1", nullptr, 0, "a fifth digit that Linux never prints"},
    {"100000000:00:01.1/1", nullptr, 0, "a nine-digit domain"},
    {"0000:00:20.1/1", nullptr, 0, "device above 0x1f"},
    {"0000:00:01.8/1", nullptr, 0, "function above 7"},
    {"0000:0:01.1/1", nullptr, 0, "short bus"},
    {"0000:00:01.1/1 ", nullptr, 0, "trailing blank"},
    {"0000:00:01.1/1\n", nullptr, 0, "trailing line end"},
    {"0000:00:01.1/1 --list", nullptr, 0, "an option smuggled in"},
    {"0000:00:01.1/1;reboot", nullptr, 0, "a command smuggled in"},
    {"../../../0000:00:01.1/1", nullptr, 0, "a path before"},
    {"0000:00:01.1/../../1", nullptr, 0, "a path after the address"},
    {"../../../proc/self", nullptr, 0, "a path"},
    {"0000:00:01.1/-1", nullptr, 0, "a sign"},
    {"0000:00:01.1/1X", nullptr, 0, "a letter after the number"},
    {"0000:00:01.1/1\x1b[31m", nullptr, 0, "an escape sequence"},
    {"\x1b[2J", nullptr, 0, "an escape sequence alone"},
    {"0x0000:00:01.1/1", nullptr, 0, "a prefix"},
    {"0x170", nullptr, 0, "a port"},
    {"0000.00:01.1/1", nullptr, 0, "wrong separators"},
};

TEST(ChannelId, OneGrammarForEveryId) {
    for (const IdCase& c : kIdCases) {
        SCOPED_TRACE(std::string(c.why) + ": \"" + c.id + "\"");
        const std::optional<scandeck::ChannelIdParts> parts = scandeck::parseChannelId(c.id);
        EXPECT_EQ(scandeck::isChannelId(c.id), c.address != nullptr);
        // Fatal, unlike the check above it: a mismatch ends the whole test, so the rows after it
        // are not run. Past this point a parsed ID implies a non-null address to compare with.
        ASSERT_EQ(parts.has_value(), c.address != nullptr);
        if (parts) {
            EXPECT_EQ(parts->pciAddress, c.address);
            EXPECT_EQ(parts->number, c.number);
            // The part before the slash must pass the address check by itself, as 0000:00:1f.2
            // does from 0000:00:1f.2/0.
            EXPECT_TRUE(scandeck::isPciAddress(parts->pciAddress));
        }
    }
}

} // namespace
