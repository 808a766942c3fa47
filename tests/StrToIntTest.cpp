/*
 * Runs one table of texts through textToWord and StrToInt, then takes every 16-bit word through
 * wordToText and back. The use named in a case decides which function convert calls, and converted
 * brings both result types into one form, so a single loop can compare values and messages. A case
 * without an expected value must fail with the message that expectedMessage builds.
 */
#include "StrToInt.h"

#include "WordText.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// TableText alone takes a different path in convert and expectedMessage; the other two both go to
// StrToInt.
enum class Use { TableText, ColourValue, Interval };

struct ParseCase {
    Use use;
    std::string text;
    // 64 bits hold a word up to 65535 as well as a negative 32-bit integer, so one type serves
    // both functions.
    std::optional<std::int64_t> expected; // the word for table texts, else the integer
};

// One table for the three callers of the shared conversion: table texts (read as "0x" + text),
// catalogue colour values and the poll interval.
const std::vector<ParseCase> kCases = {
    {Use::TableText, "abcd", 0xABCD},
    {Use::TableText, "ABCD", 0xABCD},
    {Use::TableText, "000000012AB", 0x12AB},
    {Use::TableText, "12345", 0x2345},
    {Use::TableText, "FFFFFFFF", 0xFFFF},
    {Use::TableText, "5", 0x0005},
    {Use::TableText, "123456789", std::nullopt},
    {Use::TableText, "12 4", std::nullopt},
    {Use::TableText, " 12", std::nullopt},
    {Use::TableText, "12G4", std::nullopt},
    {Use::TableText, "", std::nullopt},
    {Use::TableText, "-1", std::nullopt},
    {Use::ColourValue, "255", 255},
    {Use::ColourValue, "$FF", 255},
    {Use::ColourValue, "xFF", 255},
    {Use::ColourValue, "XFF", 255},
    {Use::ColourValue, "0x0000ff", 255},
    {Use::ColourValue, "0XFF", 255},
    {Use::ColourValue, "0xFFFFFF", 0xFFFFFF},
    {Use::ColourValue, "0x80000000", -2147483647 - 1},
    {Use::ColourValue, "0xFFFFFFFF", -1},
    {Use::ColourValue, "0x100000000", std::nullopt},
    {Use::ColourValue, "FFFFFF", std::nullopt},
    {Use::ColourValue, "-0x10", std::nullopt},
    {Use::ColourValue, "0x", std::nullopt},
    {Use::ColourValue, "$", std::nullopt},
    {Use::ColourValue, "", std::nullopt},
    {Use::Interval, "1000", 1000},
    {Use::Interval, "-1", -1},
    {Use::Interval, "+7", 7},
    {Use::Interval, " 12", 12},
    {Use::Interval, "0", 0},
    {Use::Interval, "007", 7},
    {Use::Interval, "2147483647", 2147483647},
    {Use::Interval, "-2147483648", -2147483647 - 1},
    {Use::Interval, "2147483648", std::nullopt},
    {Use::Interval, "12 ", std::nullopt},
    {Use::Interval, "\t12", std::nullopt},
    {Use::Interval, "x", std::nullopt},
    {Use::Interval, "1e3", std::nullopt},
    {Use::Interval, "-", std::nullopt},
    {Use::Interval, " ", std::nullopt},
};

// What a conversion gave: its value, or no value and the failure's message.
struct Converted {
    std::optional<std::int64_t> value;
    std::string message;
};

template <typename T> Converted converted(const scandeck::Result<T>& result) {
    if (result) {
        return {*result, {}};
    }
    return {std::nullopt, result.error()};
}

Converted convert(const ParseCase& c) {
    if (c.use == Use::TableText) {
        // The word is the low 16 bits of the number: "12345" gives 0x2345. Leading zeros do not
        // count against the length, but "123456789" needs more than 32 bits and fails.
        return converted(scandeck::textToWord(c.text));
    }
    // Hexadecimal may fill all 32 bits, so "0xFFFFFFFF" gives -1, while decimal stops at the
    // signed limit and "2147483648" fails.
    return converted(scandeck::StrToInt(c.text));
}

std::string expectedMessage(const ParseCase& c) {
    // The message quotes the text with the prefix it was read with: "12G4" is reported as
    // '0x12G4'.
    const std::string shown = c.use == Use::TableText ? "0x" + c.text : c.text;
    return "'" + shown + "' is not a valid integer value";
}

} // namespace

TEST(StrToInt, ConvertsOrFailsWithTheExactMessage) {
    for (const auto& c : kCases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        const Converted got = convert(c);
        EXPECT_EQ(got.value, c.expected);
        if (!c.expected) {
            EXPECT_EQ(got.message, expectedMessage(c));
        }
    }
}

TEST(WordText, EveryWordSurvivesTheRoundTrip) {
    // The counter is wider than a word: a 16-bit one would wrap from 0xFFFF to 0 and the loop
    // would not end.
    for (std::uint32_t w = 0; w <= 0xFFFF; ++w) {
        const auto word = static_cast<std::uint16_t>(w);
        const std::string text = scandeck::wordToText(word);
        ASSERT_EQ(text.size(), 4u);
        const scandeck::Result<std::uint16_t> read = scandeck::textToWord(text);
        ASSERT_TRUE(read.ok()) << read.error();
        ASSERT_EQ(*read, word);
    }
    EXPECT_EQ(scandeck::wordToText(0x00F5), "00F5");
    EXPECT_EQ(scandeck::wordToText(0xABCD), "ABCD");
}

TEST(WordText, CaptionsHaveAtLeastTwoDigits) {
    // Two digits are a minimum and not a fixed width: 10 is padded to 0A, while 495 = 1*256 +
    // 14*16 + 15 needs three, 1EF.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "00"}, {10, "0A"}, {15, "0F"}, {16, "10"}, {255, "FF"}, {256, "100"}, {495, "1EF"}};
    for (const auto& [index, caption] : cases) {
        EXPECT_EQ(scandeck::indexToCaption(index), caption);
    }
    EXPECT_EQ(scandeck::byteToText(0x0A), "0A");
    EXPECT_EQ(scandeck::byteToText(0xD0), "D0");
}
