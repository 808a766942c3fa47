#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace scandeck {

/// Whether `bytes` are well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

/// Length (1 - 4) of the well-formed UTF-8 sequence that `bytes` begin with, its code point in
/// `codePoint`; 0 when they begin with none.
std::size_t utf8SequenceAt(std::string_view bytes, char32_t& codePoint);

/// `codePoint` (at most U+10FFFF, no surrogate) appended to `out` as UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);

} // namespace scandeck
