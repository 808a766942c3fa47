// The rules of the helper's lines: a reason is one line whatever sysfs holds, a refusal fits the
// first line's bound with its reason's start, and the editor shows the helper's escapes as they
// came.

#include "ProtocolLine.h"

#include "PortProtocol.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using scandeck::portprotocol::kLongestFirstLine;
using scandeck::portprotocol::kRefusalPrefix;

TEST(ProtocolLine, AReasonIsOneLineWithoutControlCharactersAndIsShownAsItCame) {
    struct Case {
        std::string text;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"channel 0000:00:01.1/1 is driven by kernel driver ata_piix",
         "channel 0000:00:01.1/1 is driven by kernel driver ata_piix"},
        {"two\nlines", "two\\x0alines"},
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        {"carriage\rreturn", "carriage\\x0dreturn"},
        {"back\\slash", "back\\\\slash"},
        {"del\x7f", "del\\x7f"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"line\xe2\x80\xa8separator", "line\\u2028separator"},
        {"not UTF-8: \xe9", "not UTF-8: \\xe9"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scandeck::reasonLine(c.text), c.line) << c.line;
        EXPECT_EQ(scandeck::shownHelperText(c.line), c.line) << c.line;
        EXPECT_EQ(scandeck::refusalLine(c.text), std::string(kRefusalPrefix) + c.line) << c.line;
    }
}

// Reasons longer than the bound, of one-byte characters, two-byte letters, control characters,
// hidden characters and bytes that are no UTF-8 (escapes of 4 to 12 characters), shifted so that
// the cut falls at each place of a piece: what is kept is the reason's longest start that fits.
TEST(ProtocolLine, ALongRefusalKeepsTheLongestWholeStartOfItsReasonThatFits) {
    const std::vector<std::string> pieces = {"a",  "\xc3\xa9",         "\x1b",
                                             "\\", "\xe2\x80\xae",     "\xe9",
                                             "\n", "\xf3\xa0\x80\x81", "\xd0\x96"};
    for (const std::string& piece : pieces) {
        for (std::size_t lead = 0; lead < 12; ++lead) {
            std::string reason(lead, 'r');
            while (reason.size() < 2 * kLongestFirstLine) {
                reason += piece;
            }
            SCOPED_TRACE(scandeck::reasonLine(piece) + " after " + std::to_string(lead));
            const std::string line = scandeck::refusalLine(reason);
            ASSERT_LE(line.size(), kLongestFirstLine);
            ASSERT_EQ(line.substr(0, kRefusalPrefix.size()), kRefusalPrefix);
            ASSERT_EQ(line.substr(line.size() - 3), "...");
            const std::string kept =
                line.substr(kRefusalPrefix.size(), line.size() - kRefusalPrefix.size() - 3);
            // Some start of the reason escapes to exactly what was kept, and one more piece
            // of it would not have fitted.
            std::size_t taken = 0;
            while (scandeck::reasonLine(reason.substr(0, taken)).size() < kept.size()) {
                taken += taken < lead ? 1 : piece.size();
            }
            EXPECT_EQ(scandeck::reasonLine(reason.substr(0, taken)), kept);
            const std::size_t next = taken + (taken < lead ? 1 : piece.size());
            EXPECT_GT(kRefusalPrefix.size() + scandeck::reasonLine(reason.substr(0, next)).size() +
                          3,
                      kLongestFirstLine);
        }
    }
}

} // namespace
