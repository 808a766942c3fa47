// Foreign text (a helper's reason, a sysfs name, a module's texts) made safe for a terminal and
// a window.

#include "EscapedText.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using scandeck::escapeControlCharacters;

TEST(EscapedText, ControlAndHiddenCharactersBecomeVisibleEscapes) {
    struct Case {
        const char* name;
        // A std::string because one case contains a NUL, which would end a C string; that case
        // passes its length of 11 explicitly. Some literals are split because a hex escape would
        // otherwise swallow following digits such as the b after \x07.
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain text stays", "channel 0000:00:01.1/1 is driven by ata_piix",
         "channel 0000:00:01.1/1 is driven by ata_piix"},
        {"a terminal colour sequence", "busy\x1b[31m red\x1b[0m", "busy\\x1b[31m red\\x1b[0m"},
        {"bell, nul, tab, line ends",
         std::string("a\x07"
                     "b\0c\td\re\nf",
                     11),
         "a\\x07b\\x00c\\x09d\\x0de\\x0af"},
        {"delete", "x\x7fy", "x\\x7fy"},
        {"a backslash cannot fake an escape", "a\\x1b", "a\\\\x1b"},
        {"UTF-8 letters stay", "Jos\xc3\xa9 \xd0\x94\xd0\xb0", "Jos\xc3\xa9 \xd0\x94\xd0\xb0"},
        {"C1 CSI in UTF-8",
         "a\xc2\x9b"
         "31mb",
         "a\\u009b31mb"},
        {"right-to-left override",
         "abc\xe2\x80\xae"
         "fdp.exe",
         "abc\\u202efdp.exe"},
        {"zero-width space and BOM",
         "a\xe2\x80\x8b"
         "b\xef\xbb\xbf",
         "a\\u200bb\\ufeff"},
        {"a tag character", "a\xf3\xa0\x80\x81", "a\\U000e0001"},
        {"a raw C1 byte",
         "a\x9b"
         "31m",
         "a\\x9b31m"},
        {"bytes that are not UTF-8", "\xff\xfe", "\\xff\\xfe"},
        {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"an encoded surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"a sequence cut short at the end", "ab\xe2\x80", "ab\\xe2\\x80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapeControlCharacters(c.text), c.shown) << c.name;
    }
}

// What the tool prints from modules and records: cp1251 text is no UTF-8 and shows as bytes.
TEST(EscapedText, TextsOfModulesAndRecordsCannotControlTheTerminal) {
    // In the cp1251 case D2 would start a two-byte UTF-8 sequence, but E5 cannot continue it, so
    // the bytes are escaped one by one. The no-break space C2 A0 is valid and stays as it is.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Read scan", "Read scan"},
        {"\x1B[2J\x07", "\\x1b[2J\\x07"},
        {"a\tb\nc\rd\x7F", "a\\x09b\\x0ac\\x0dd\\x7f"},
        {"\xC2\x9B"
         "31m",
         "\\u009b31m"},
        {"\xC2\xA0\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82", "\xC2\xA0\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82"},
        {"cp1251 \xD2\xE5\xF1\xF2", "cp1251 \\xd2\\xe5\\xf1\\xf2"},
        {std::string("nul\0end", 7), "nul\\x00end"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(escapeControlCharacters(text), expected) << expected;
    }
}

TEST(EscapedText, NoByteBelowBlankSurvivesAnyInput) {
    std::string every;
    // The counter is an int because an unsigned char could never reach 256. In this rising order
    // no lead byte is followed by a continuation byte, so the bytes from 0x80 up form no valid
    // UTF-8.
    for (int byte = 0; byte < 256; ++byte) {
        every.push_back(static_cast<char>(byte));
    }
    const std::string shown = escapeControlCharacters(every);
    for (const char c : shown) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the comparison with
        // 0x20.
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "byte " << int(byte);
    }
    EXPECT_EQ(shown.find('\x9b'), std::string::npos);
}

} // namespace

TEST(EscapedText, TextEscapedOnceKeepsItsEscapesWhenBackslashesAreKept) {
    using scandeck::Backslashes;
    using scandeck::escapeControlCharactersOf;
    const std::string once = scandeck::escapeControlCharacters("ata\x1b[31m \\ piix");
    EXPECT_EQ(once, "ata\\x1b[31m \\\\ piix");
    // Doubling here would turn \x1b into \\x1b, so text that is already escaped has to be passed
    // with Keep.
    EXPECT_EQ(escapeControlCharactersOf(once, Backslashes::Keep), once);
    // Keep affects backslashes only; raw control characters are still escaped.
    EXPECT_EQ(escapeControlCharactersOf("raw\x1b[2J\x07", Backslashes::Keep), "raw\\x1b[2J\\x07");
    EXPECT_EQ(escapeControlCharactersOf("a\\b", Backslashes::Double), "a\\\\b");
}
