/*
 * Picks the number format from the first characters after any leading spaces: a sign leads to
 * parseDecimal, a hexadecimal prefix to parseHex, and the rest to parseDecimal. TryStrToInt
 * answers bad text with an empty optional, which StrToInt turns into a failure quoting the text.
 */
#include "StrToInt.h"

#include "HexDigits.h"

#include <string>

namespace scandeck {
namespace {

// Above 0x7FFFFFFF the value wraps to negative, as the bits of a 32-bit word.
std::optional<std::int32_t> parseHex(std::string_view digits) {
    const std::optional<std::uint64_t> value = parseHexDigits(digits);
    if (!value || *value > UINT32_MAX) {
        return std::nullopt;
    }
    // Going through the unsigned 32-bit type keeps the bit pattern: FFFFFFFF becomes -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
}

std::optional<std::int32_t> parseDecimal(std::string_view digits, bool negative) {
    if (digits.empty()) {
        return std::nullopt;
    }
    // Accumulated as a magnitude so that -2147483648 is reachable.
    const std::uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so `value` is within the limit before the next multiplication
        // and cannot overflow 64 bits, however long the text.
        if (value > limit) {
            return std::nullopt;
        }
    }
    // Negated in 64 bits, since 2147483648 itself does not fit the result type.
    const auto magnitude = static_cast<std::int64_t>(value);
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

} // namespace

std::optional<std::int32_t> TryStrToInt(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ') {
        ++pos;
    }
    const std::string_view rest = text.substr(pos);
    if (rest.empty()) {
        return std::nullopt;
    }
    // A sign admits decimal digits only, so "-$10" is refused at the '$'.
    if (rest[0] == '-' || rest[0] == '+') {
        return parseDecimal(rest.substr(1), rest[0] == '-');
    }
    if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X') {
        return parseHex(rest.substr(1));
    }
    if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        return parseHex(rest.substr(2));
    }
    return parseDecimal(rest, false);
}

Result<std::int32_t> StrToInt(std::string_view text) {
    if (const auto value = TryStrToInt(text)) {
        return *value;
    }
    return failure("'" + std::string(text) + "' is not a valid integer value");
}

} // namespace scandeck
