#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace scandeck {

/// Character code of backspace as a typed character.
inline constexpr char32_t kBackspace = 8;

/// The hexadecimal key filter: 0-9, A-F and backspace pass, a-f become A-F, anything else
/// (other control characters, other letters, blanks, signs, codes of 128 and above) gives none.
std::optional<char32_t> FilterHexKey(char32_t c);

/// What a parameter field shows: its text (UTF-16 units, as the widget holds it), the caret and
/// the selection. Positions count UTF-16 units; a selection length of 0 means nothing selected.
struct HexFieldState {
    /// Text of the field.
    std::u16string text;
    /// Caret position, 0 ... text size.
    std::size_t cursor = 0;
    /// First selected position.
    std::size_t selectionStart = 0;
    /// Number of selected units.
    std::size_t selectionLength = 0;

    /// Field states are equal when text, caret and selection are.
    friend bool operator==(const HexFieldState& a, const HexFieldState& b) {
        return a.text == b.text && a.cursor == b.cursor && a.selectionStart == b.selectionStart &&
               a.selectionLength == b.selectionLength;
    }
};

/// The field after the character `typed`: filtered; the selection deleted; any key but
/// backspace dropped while more than three characters remain; then inserted at the caret, or
/// for backspace the character before the caret deleted. Out-of-range positions are clamped.
HexFieldState hexFieldKeyPress(const HexFieldState& state, char32_t typed);

/// The field after pasting `pasted`: each of its hexadecimal digits typed in turn (backspace and
/// every other character dropped), so the field never grows past four characters by a paste.
HexFieldState hexFieldPaste(const HexFieldState& state, std::u16string_view pasted);

} // namespace scandeck
