#include "EscapedText.h"

#include "Utf8.h"

#include <cstdint>

namespace scandeck {
namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// Characters that a terminal obeys or that show as nothing: the C1 controls, and the format
// characters and separators of Unicode that hide or reorder text.
constexpr Range kHidden[] = {
    {0x0080, 0x009F},   // C1 controls (0x9B is CSI on many terminals)
    {0x00AD, 0x00AD},   // soft hyphen
    {0x034F, 0x034F},   // combining grapheme joiner
    {0x061C, 0x061C},   // Arabic letter mark
    {0x115F, 0x1160},   // Hangul fillers
    {0x180E, 0x180E},   // Mongolian vowel separator
    {0x200B, 0x200F},   // zero-width spaces and joiners, direction marks
    {0x2028, 0x202E},   // line and paragraph separators, embeddings and overrides
    {0x2060, 0x206F},   // word joiner, invisible operators, isolates
    {0x3164, 0x3164},   // Hangul filler
    {0xFE00, 0xFE0F},   // variation selectors
    {0xFEFF, 0xFEFF},   // zero-width no-break space
    {0xFFA0, 0xFFA0},   // halfwidth Hangul filler
    {0xFFF9, 0xFFFB},   // interlinear annotation
    {0xE0000, 0xE0FFF}, // tags and variation selectors supplement
};

void appendHex(std::string& out, std::uint32_t value, int digits) {
    constexpr char kDigits[] = "0123456789abcdef";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out.push_back(kDigits[(value >> shift) & 0xFu]);
    }
}

} // namespace

bool isHiddenCharacter(char32_t point) {
    for (const Range& range : kHidden) {
        if (point >= range.first && point <= range.last) {
            return true;
        }
    }
    return false;
}

std::string escapeControlCharacters(std::string_view text) {
    return escapeControlCharactersOf(text, Backslashes::Double);
}

std::string escapeControlCharactersOf(std::string_view text, Backslashes backslashes) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t point = 0;
        const std::size_t length = utf8SequenceAt(text.substr(i), point);
        if (length == 0) {
            out += "\\x";
            appendHex(out, static_cast<std::uint8_t>(text[i]), 2);
            ++i;
            continue;
        }
        if (point == U'\\') {
            out += backslashes == Backslashes::Double ? "\\\\" : "\\";
        } else if (point < 0x20 || point == 0x7F) {
            out += "\\x";
            appendHex(out, point, 2);
        } else if (!isHiddenCharacter(point)) {
            out.append(text.substr(i, length));
        } else if (point <= 0xFFFF) {
            out += "\\u";
            appendHex(out, point, 4);
        } else {
            out += "\\U";
            appendHex(out, point, 8);
        }
        i += length;
    }
    return out;
}

} // namespace scandeck
