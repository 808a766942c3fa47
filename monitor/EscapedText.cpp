#include "EscapedText.h"

#include <cstdint>
#include <optional>

namespace scandeck {
namespace {

struct CodePoint {
    char32_t value;
    std::size_t length; // bytes of its UTF-8 form
};

// The code point at the start of `text` if it is well-formed UTF-8: no overlong forms, no
// surrogates, nothing above U+10FFFF.
std::optional<CodePoint> decodeUtf8(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
        smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() < length) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u) {
            return std::nullopt;
        }
        value = (value << 6) | (byte(i) & 0x3Fu);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    return CodePoint{value, length};
}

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

bool hidden(char32_t value) {
    for (const Range& range : kHidden) {
        if (value >= range.first && value <= range.last) {
            return true;
        }
    }
    return false;
}

void appendHex(std::string& out, std::uint32_t value, int digits) {
    constexpr char kDigits[] = "0123456789abcdef";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out.push_back(kDigits[(value >> shift) & 0xFu]);
    }
}

} // namespace

std::string escapeControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        if (byte == '\\') {
            out += "\\\\";
            ++i;
        } else if (byte >= 0x20 && byte < 0x7F) {
            out.push_back(static_cast<char>(byte));
            ++i;
        } else if (byte < 0x80) {
            out += "\\x";
            appendHex(out, byte, 2);
            ++i;
        } else if (const auto point = decodeUtf8(text.substr(i))) {
            if (!hidden(point->value)) {
                out.append(text.substr(i, point->length));
            } else if (point->value <= 0xFFFF) {
                out += "\\u";
                appendHex(out, point->value, 4);
            } else {
                out += "\\U";
                appendHex(out, point->value, 8);
            }
            i += point->length;
        } else {
            out += "\\x";
            appendHex(out, byte, 2);
            ++i;
        }
    }
    return out;
}

} // namespace scandeck
