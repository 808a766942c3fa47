#include "TextEncoding.h"

#include "Utf8.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(TextEncoding, DecodesWindowsTextByItsForm) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string utf8;
    };
    // Bytes that are valid UTF-8 are kept, others are read as cp1251. D2 E5 F1 F2 cannot be UTF-8,
    // because D2 needs a continuation byte after it and E5 is none.
    const std::vector<Case> cases = {
        {"ascii", "Read scan", "Read scan"},
        {"cp1251 cyrillic", "\xD2\xE5\xF1\xF2", "\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82"},
        {"utf-8 cyrillic", "\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82", "\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82"},
        {"utf-8 with bom", "\xEF\xBB\xBF\xD0\xA2", "\xD0\xA2"},
        {"cp1251 yo and numero", "\xA8\xB9", "\xD0\x81\xE2\x84\x96"},
        {"cp1251 unassigned 0x98", "\x98", "\xC2\x98"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scandeck::decodeWindowsText(c.bytes), c.utf8) << c.name;
    }
}

TEST(TextEncoding, ReadsUtf16ByItsByteOrderMark) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string utf8;
    };
    // The lengths are given because a string made from a bare literal ends at its first zero byte.
    // The pair D83D DE00 gives 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600; a half without its
    // partner, or an odd last byte, becomes U+FFFD.
    const std::vector<Case> cases = {
        {"little-endian", std::string("\xFF\xFE[\0S\0]\0", 8), "[S]"},
        {"big-endian", std::string("\xFE\xFF\0[\0S\0]", 8), "[S]"},
        {"cyrillic", std::string("\xFF\xFE\x22\x04\x35\x04", 6), "\xD0\xA2\xD0\xB5"},
        {"surrogate pair", std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6), "\xF0\x9F\x98\x80"},
        {"lone high surrogate", std::string("\xFF\xFE\x3D\xD8\x41\0", 6),
         "\xEF\xBF\xBD"
         "A"},
        {"lone low surrogate", std::string("\xFF\xFE\x00\xDE", 4), "\xEF\xBF\xBD"},
        {"last odd byte",
         std::string("\xFF\xFE"
                     "A\0B",
                     5),
         "A\xEF\xBF\xBD"},
        {"mark only", "\xFF\xFE", ""},
        {"zero unit kept", std::string("\xFF\xFE\0\0A\0", 6), std::string("\0A", 2)},
        // Without a mark, UTF-16 is read as any other bytes: no section or key is found in it.
        {"no mark", std::string("[\0S\0]\0", 6), std::string("[\0S\0]\0", 6)},
    };
    for (const auto& c : cases) {
        const std::string decoded = scandeck::decodeWindowsText(c.bytes);
        EXPECT_EQ(decoded, c.utf8) << c.name;
        EXPECT_TRUE(scandeck::isValidUtf8(decoded)) << c.name;
    }
}

TEST(TextEncoding, RejectsMalformedUtf8) {
    const std::vector<std::string> malformed = {
        "\xC0\xAF",         // overlong slash
        "\xED\xA0\x80",     // surrogate
        "\xF4\x90\x80\x80", // past U+10FFFF
        "\xD0",             // cut short
        "\x80",             // stray continuation
        "\xE2\x82",         // cut short in a three-byte form
    };
    for (const auto& bytes : malformed) {
        EXPECT_FALSE(scandeck::isValidUtf8(bytes));
    }
    // U+1F600 is a four-byte form below the limit, so the refusal above concerns the value and not
    // the length.
    EXPECT_TRUE(scandeck::isValidUtf8("\xF0\x9F\x98\x80"));
}
