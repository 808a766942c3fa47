/*
 * Turns typed and pasted characters into edits of a short hexadecimal field. Each edit works on a
 * clamped copy of the caller's state and returns it, so nothing is shared between calls. A paste
 * is replayed as single key presses, which puts both ways of input under the same filter and
 * length limit.
 */
#include "HexKeyFilter.h"

#include <algorithm>

namespace scandeck {

namespace {

constexpr std::size_t kMaxTypedLength = 4;

HexFieldState clamped(const HexFieldState& state) {
    HexFieldState out = state;
    const std::size_t size = out.text.size();
    out.cursor = std::min(out.cursor, size);
    out.selectionStart = std::min(out.selectionStart, size);
    // Needs the start clamped above, or the subtraction could wrap: with four units, start 3 and
    // length 5 give length 1.
    out.selectionLength = std::min(out.selectionLength, size - out.selectionStart);
    return out;
}

} // namespace

std::optional<char32_t> FilterHexKey(char32_t c) {
    if ((c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'F') || c == kBackspace) {
        return c;
    }
    if (c >= U'a' && c <= U'f') {
        return static_cast<char32_t>(c - U'a' + U'A');
    }
    return std::nullopt;
}

HexFieldState hexFieldKeyPress(const HexFieldState& state, char32_t typed) {
    const std::optional<char32_t> key = FilterHexKey(typed);
    HexFieldState field = clamped(state);
    if (!key) {
        return field;
    }
    if (field.selectionLength > 0) {
        field.text.erase(field.selectionStart, field.selectionLength);
        field.cursor = field.selectionStart;
        field.selectionLength = 0;
    }
    field.selectionStart = field.cursor;
    if (*key == kBackspace) {
        if (field.cursor > 0) {
            --field.cursor;
            field.text.erase(field.cursor, 1);
            field.selectionStart = field.cursor;
        }
        return field;
    }
    // Tested after the selection is gone, so a full field can be typed over: "12AB" with "2A"
    // selected and c typed becomes "1CB", caret 2.
    if (field.text.size() >= kMaxTypedLength) {
        return field;
    }
    // The filter passes only ASCII, so the key is one UTF-16 unit.
    field.text.insert(field.cursor, 1, static_cast<char16_t>(*key));
    ++field.cursor;
    field.selectionStart = field.cursor;
    return field;
}

HexFieldState hexFieldPaste(const HexFieldState& state, std::u16string_view pasted) {
    HexFieldState field = clamped(state);
    for (const char16_t unit : pasted) {
        // The filter passes backspace, which would delete digits here.
        if (unit != kBackspace) {
            field = hexFieldKeyPress(field, unit);
        }
    }
    return field;
}

} // namespace scandeck
