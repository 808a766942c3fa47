/*
 * Checks the rules of a four-digit hex field as plain functions on a state of text, caret and
 * selection, without a widget. FilterHexKey decides which characters count at all;
 * hexFieldKeyPress and hexFieldPaste take a state and give the next one. The tests are tables of
 * before and after states, so text, caret and selection are compared together.
 */
#include "HexKeyFilter.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace scandeck {
// Readable failures: the text as ASCII, then caret and selection.
void PrintTo(const HexFieldState& state, std::ostream* os) {
    *os << '"';
    // A UTF-16 unit from 128 up has no single ASCII character, so it prints as '?' and the message
    // stays plain ASCII.
    for (const char16_t unit : state.text) {
        *os << (unit < 128 ? static_cast<char>(unit) : '?');
    }
    *os << "\" caret " << state.cursor << " selection " << state.selectionStart << "+"
        << state.selectionLength;
}
} // namespace scandeck

using scandeck::FilterHexKey;
using scandeck::HexFieldState;
using scandeck::kBackspace;

namespace {

// An empty expected value means that the key is dropped.
struct FilterCase {
    char32_t typed;
    std::optional<char32_t> expected;
};

TEST(FilterHexKey, PassesHexDigitsAndBackspaceOnlyAndUpperCasesLetters) {
    const std::vector<FilterCase> cases = {
        {U'0', U'0'},
        {U'9', U'9'},
        {U'a', U'A'},
        {U'f', U'F'},
        {U'A', U'A'},
        {U'F', U'F'},
        {kBackspace, kBackspace},
        {U'g', std::nullopt},
        {U'G', std::nullopt},
        {U'z', std::nullopt},
        {U' ', std::nullopt},
        {U'-', std::nullopt},
        {U'+', std::nullopt},
        {U'\r', std::nullopt},
        {U'\n', std::nullopt},
        {27, std::nullopt},
        {U'\t', std::nullopt},
        {0, std::nullopt},
        {127, std::nullopt},
        {128, std::nullopt},
        {200, std::nullopt},
        {0xFF21, std::nullopt}, // full-width 'A'
        {U'/', std::nullopt},
        {U':', std::nullopt},
        {U'@', std::nullopt},
        {U'`', std::nullopt},
    };
    for (const FilterCase& c : cases) {
        // The code is printed as a number because several of the cases are control characters.
        EXPECT_EQ(FilterHexKey(c.typed), c.expected) << "code " << static_cast<unsigned>(c.typed);
    }
}

HexFieldState field(std::u16string text, std::size_t cursor, std::size_t selectionStart = 0,
                    std::size_t selectionLength = 0) {
    // Without a selection the start is set to the caret, whatever was passed: field(u"12", 1)
    // becomes caret 1, selection 1+0. Expected states built here therefore demand that same form
    // from the functions under test.
    return {std::move(text), cursor, selectionLength > 0 ? selectionStart : cursor,
            selectionLength};
}

struct KeyCase {
    const char* name;
    HexFieldState before;
    char32_t typed;
    HexFieldState after;
};

TEST(HexFieldKeyPress, FollowsTheFieldRules) {
    // The selection is removed before the key is applied. Backspace on "1234" with 1+2 selected
    // first leaves "14" with the caret at 1, then deletes the "1", giving "4" and caret 0. For
    // "123456" with the first character selected, five remain, so the 7 is dropped while the
    // deletion stays.
    const std::vector<KeyCase> cases = {
        {"digit inserted at the caret", field(u"12", 1), U'7', field(u"172", 2)},
        {"letter upper-cased", field(u"", 0), U'a', field(u"A", 1)},
        {"fourth digit accepted", field(u"123", 3), U'4', field(u"1234", 4)},
        {"fifth digit dropped", field(u"1234", 4), U'5', field(u"1234", 4)},
        {"fifth digit dropped at the front", field(u"1234", 0), U'5', field(u"1234", 0)},
        {"filtered key leaves the selection", field(u"1234", 4, 0, 4), U'g',
         field(u"1234", 4, 0, 4)},
        {"Enter does nothing", field(u"12", 2), U'\r', field(u"12", 2)},
        {"Esc does nothing", field(u"12", 2), 27, field(u"12", 2)},
        {"typing over a full selected field", field(u"1234", 4, 0, 4), U'5', field(u"5", 1)},
        {"typing over part of a full field", field(u"1234", 3, 1, 2), U'a', field(u"1A4", 2)},
        {"backspace on four characters", field(u"1234", 4), kBackspace, field(u"123", 3)},
        {"backspace in the middle", field(u"1234", 2), kBackspace, field(u"134", 1)},
        {"backspace at the start", field(u"1234", 0), kBackspace, field(u"1234", 0)},
        {"backspace removes the selection and one more", field(u"1234", 3, 1, 2), kBackspace,
         field(u"4", 0)},
        {"backspace over a selection at the start", field(u"1234", 2, 0, 2), kBackspace,
         field(u"34", 0)},
        {"backspace over everything", field(u"1234", 4, 0, 4), kBackspace, field(u"", 0)},
        // A longer text than typing makes: the selection goes, the key still does not fit.
        {"selection deleted, key still dropped", field(u"123456", 1, 0, 1), U'7',
         field(u"23456", 0)},
        {"caret beyond the text is clamped", field(u"12", 9), U'3', field(u"123", 3)},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(scandeck::hexFieldKeyPress(c.before, c.typed), c.after) << c.name;
    }
}

// The pasted text is raw UTF-16 and may hold anything, control characters included.
struct PasteCase {
    const char* name;
    HexFieldState before;
    std::u16string pasted;
    HexFieldState after;
};

TEST(HexFieldPaste, FiltersEachCharacterAndKeepsFourAtMost) {
    // What remains after filtering fills the free places and the rest is cut: "ABCD" without its
    // selected "BC" has room for two, so "123" gives "A12D" with the caret at 3. If no character
    // is usable, the selection survives. U+0008 must be dropped here although FilterHexKey passes
    // it as the backspace key.
    const std::vector<PasteCase> cases = {
        {"clean digits", field(u"", 0), u"00f5", field(u"00F5", 4)},
        {"junk between digits dropped", field(u"", 0), u" 0x1-2\r\n", field(u"012", 3)},
        {"cut at four characters", field(u"", 0), u"123456", field(u"1234", 4)},
        {"into a full field", field(u"ABCD", 2), u"12", field(u"ABCD", 2)},
        {"over a selection", field(u"ABCD", 3, 1, 2), u"123", field(u"A12D", 3)},
        {"nothing usable keeps the selection", field(u"ABCD", 4, 0, 4), u"xyz",
         field(u"ABCD", 4, 0, 4)},
        {"backspace in the text is no key", field(u"AB", 2), u"\b1", field(u"AB1", 3)},
        {"non-ASCII dropped", field(u"", 0), u"\u00e91\uff21", field(u"1", 1)},
    };
    for (const PasteCase& c : cases) {
        EXPECT_EQ(scandeck::hexFieldPaste(c.before, c.pasted), c.after) << c.name;
    }
}

} // namespace
