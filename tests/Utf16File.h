#pragma once

// Text files in UTF-16, made from UTF-8 by the encoding's own rules, for the catalogue's tests
// and its fuzz target.

#include <cstddef>
#include <cstdint>
#include <string>

namespace scandeck::testing {

/// `utf8` as the bytes of a UTF-16 file of the given byte order, as Notepad saves "Unicode":
/// with the byte-order mark (FF FE or FE FF) unless `withMark` is false.
inline std::string utf16File(const std::string& utf8, bool bigEndian, bool withMark = true) {
    std::string out;
    const auto unit = [&out, bigEndian](std::uint32_t u) {
        const char high = static_cast<char>(u >> 8);
        const char low = static_cast<char>(u & 0xFF);
        out += bigEndian ? std::string{high, low} : std::string{low, high};
    };
    if (withMark) {
        unit(0xFEFF);
    }
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::uint32_t cp = length == 1 ? lead : lead & (0x3Fu >> (length - 1));
        for (std::size_t k = 1; k < length; ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        }
        if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
        i += length;
    }
    return out;
}

} // namespace scandeck::testing
