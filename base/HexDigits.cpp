/*
 * Reads hexadecimal text digit by digit, most significant first, and gives an empty optional for
 * anything that does not parse.
 */
#include "HexDigits.h"

namespace scandeck {

std::optional<unsigned> hexDigitValue(char c, HexLetters letters) {
    if (c >= '0' && c <= '9') {
        return static_cast<unsigned>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<unsigned>(c - 'a') + 10u;
    }
    if (letters == HexLetters::AnyCase && c >= 'A' && c <= 'F') {
        return static_cast<unsigned>(c - 'A') + 10u;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> parseHexDigits(std::string_view digits, HexLetters letters) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : digits) {
        const std::optional<unsigned> digit = hexDigitValue(c, letters);
        // Tested before the shift, which would push the top four bits out of a value above 2^60 -
        // 1. Leading zeros keep the value at 0.
        if (!digit || value > (UINT64_MAX >> 4)) {
            return std::nullopt;
        }
        value = (value << 4) | *digit;
    }
    return value;
}

} // namespace scandeck
