#include "TextEncoding.h"

#include "Utf8.h"

#include <array>
#include <cstdint>

namespace scandeck {
namespace {

// Code points of bytes 0x80 - 0xFF in code page 1251; 0x98 is unassigned and kept as U+0098.
constexpr std::array<char16_t, 128> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::string decodeCp1251(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes 0x80 - 0xFF map to indexes 0 - 127, exactly the table's size, so no byte can fail
        // to decode.
        appendUtf8(out, b < 0x80 ? b : kCp1251High[b - 0x80u]);
    }
    return out;
}

std::string decodeUtf16(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    // Takes a byte offset, not a unit number, and reads two bytes; callers keep both inside the
    // text.
    const auto unitAt = [&bytes, bigEndian](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    const std::size_t units = bytes.size() / 2;
    for (std::size_t u = 0; u < units; ++u) {
        const char32_t unit = unitAt(2 * u);
        // The bound is tested before the next unit is read. For D83D DE00 the halves give 0x3D <<
        // 10 = 0xF400 and 0x200, which with 0x10000 make U+1F600. The extra step of `u` then skips
        // the low half.
        if (isHighSurrogate(unit) && u + 1 < units && isLowSurrogate(unitAt(2 * u + 2))) {
            const char32_t low = unitAt(2 * u + 2);
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            ++u;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    if (bytes.size() % 2 != 0) {
        appendUtf8(out, kReplacement);
    }
    return out;
}

std::string decodeWindowsText(std::string_view bytes) {
    // Only the mark tells UTF-16 from other text, as for the Windows profile functions.
    if (bytes.substr(0, kUtf16LeBom.size()) == kUtf16LeBom) {
        return decodeUtf16(bytes.substr(kUtf16LeBom.size()), false);
    }
    if (bytes.substr(0, kUtf16BeBom.size()) == kUtf16BeBom) {
        return decodeUtf16(bytes.substr(kUtf16BeBom.size()), true);
    }
    // A marked text that is no valid UTF-8 after all is read like an unmarked one, so the
    // result is always valid UTF-8.
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        bytes.remove_prefix(kUtf8Bom.size());
    }
    // Cyrillic in code page 1251 rarely passes this test: a word beginning CF F0 fails at once,
    // since CF needs a continuation byte and F0 is none.
    if (isValidUtf8(bytes)) {
        return std::string(bytes);
    }
    return decodeCp1251(bytes);
}

} // namespace scandeck
