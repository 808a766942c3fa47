#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace scandeck {

/// Parses a 32-bit integer: leading spaces, then a sign and decimal digits, or a "$", "x", "X",
/// "0x" or "0X" prefix and hexadecimal digits (above 0x7FFFFFFF wrapping to negative); nothing
/// may follow. Returns no value for any other text.
std::optional<std::int32_t> TryStrToInt(std::string_view text);

/// TryStrToInt that throws ConversionError naming the whole text when it fails.
std::int32_t StrToInt(std::string_view text);

} // namespace scandeck
