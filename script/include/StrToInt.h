#pragma once

#include "Result.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace scandeck {

/// Parses a 32-bit integer: leading spaces, then a sign and decimal digits, or a "$", "x", "X",
/// "0x" or "0X" prefix and hexadecimal digits (above 0x7FFFFFFF wrapping to negative); nothing
/// may follow. Returns no value for any other text.
std::optional<std::int32_t> TryStrToInt(std::string_view text);

/// TryStrToInt that fails with "'<text>' is not a valid integer value", naming the whole text.
Result<std::int32_t> StrToInt(std::string_view text);

} // namespace scandeck
