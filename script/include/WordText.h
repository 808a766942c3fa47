#pragma once

#include "Result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace scandeck {

/// A 16-bit word as exactly four upper-case hexadecimal digits: 0x00F5 gives "00F5".
std::string wordToText(std::uint16_t word);

/// A byte as exactly two upper-case hexadecimal digits: 0x0A gives "0A".
std::string byteToText(std::uint8_t value);

/// Row caption (PN#): the index in upper-case hexadecimal with at least two digits.
std::string indexToCaption(int index);

/// A table text read as if "0x" stood before it; the word is the value's low 16 bits.
/// Fails as StrToInt does, naming "0x" + text, for an empty text, a non-hex character or more
/// than eight significant digits.
Result<std::uint16_t> textToWord(std::string_view text);

} // namespace scandeck
