/*
 * Checks strict parsing of hexadecimal text on two levels: whole strings through parseHexDigits
 * and single characters through hexDigitValue. Both report a rejection as an empty optional, so
 * one comparison covers a wrong value as well as text that is wrongly accepted or refused.
 */
#include "HexDigits.h"

#include <cctype>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace scandeck {
namespace {

TEST(HexDigits, ReadsDigitsOnlyAndUpToSixtyFourBits) {
    struct Case {
        std::string digits;
        HexLetters letters;
        std::optional<std::uint64_t> value;
    };
    // The explicit length in std::string("1\0", 2) keeps the NUL as a second character. Built from
    // the literal alone the string would end at "1" and be valid.
    const Case cases[] = {
        {"0", HexLetters::AnyCase, 0},
        {"50", HexLetters::AnyCase, 0x50},
        {"BeEf", HexLetters::AnyCase, 0xBEEF},
        {"ffffffffffffffff", HexLetters::AnyCase, UINT64_MAX},
        {"0000000000000000000000ff", HexLetters::AnyCase, 0xFF},  // leading zeros cost nothing
        {"10000000000000000", HexLetters::AnyCase, std::nullopt}, // 65 bits
        {"", HexLetters::AnyCase, std::nullopt},
        {"0x10", HexLetters::AnyCase, std::nullopt},
        {"$10", HexLetters::AnyCase, std::nullopt},
        {"-1", HexLetters::AnyCase, std::nullopt},
        {" 1", HexLetters::AnyCase, std::nullopt},
        {"1 ", HexLetters::AnyCase, std::nullopt},
        {"0G", HexLetters::AnyCase, std::nullopt},
        {std::string("1\0", 2), HexLetters::AnyCase, std::nullopt},
        {"1f", HexLetters::LowerCase, 0x1F},
        {"1F", HexLetters::LowerCase, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseHexDigits(c.digits, c.letters), c.value) << '"' << c.digits << '"';
    }
}

TEST(HexDigits, EachDigitHasItsValue) {
    const std::string digits = "0123456789abcdef";
    for (unsigned i = 0; i < digits.size(); ++i) {
        EXPECT_EQ(hexDigitValue(digits[i], HexLetters::LowerCase), i);
        EXPECT_EQ(hexDigitValue(static_cast<char>(std::toupper(digits[i]))), i);
    }
    // These sit right beside the accepted ranges in ASCII: '/' and ':' enclose 0-9, '@' and '`'
    // come just before 'A' and 'a', and the two g's just after the f's.
    for (const char c : {'g', 'G', '/', ':', '@', '`', ' ', '\0'}) {
        EXPECT_EQ(hexDigitValue(c), std::nullopt) << int(c);
    }
}

} // namespace
} // namespace scandeck
