#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace scandeck {

/// Which letters a hexadecimal field may use: either case, or lower case only, as the kernel
/// and the port helper write them.
enum class HexLetters { AnyCase, LowerCase };

/// The value of the hexadecimal digit `c` (0-15), or nothing when it is none.
std::optional<unsigned> hexDigitValue(char c, HexLetters letters = HexLetters::AnyCase);

/// The value of `digits`: one or more hexadecimal digits and nothing else (no prefix, sign or
/// blank), leading zeros allowed, as long as the value fits 64 bits; nothing for any other text.
/// Callers check the number of digits or the range that their field allows.
std::optional<std::uint64_t> parseHexDigits(std::string_view digits,
                                            HexLetters letters = HexLetters::AnyCase);

} // namespace scandeck
