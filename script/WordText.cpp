/*
 * Turns words, bytes and row indexes into upper-case hexadecimal text, and reads such text back
 * through StrToInt.
 */
#include "WordText.h"

#include "StrToInt.h"

#include <cstdio>

namespace scandeck {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

} // namespace

// Every slot of a load turns eight words into texts, so this one avoids printf's cost.
std::string wordToText(std::uint16_t word) {
    // Each shift moves one digit's four bits to the bottom, highest first: 0x01F7 picks 0, 1, F
    // and 7.
    return {kHexDigits[word >> 12], kHexDigits[(word >> 8) & 0xFu], kHexDigits[(word >> 4) & 0xFu],
            kHexDigits[word & 0xFu]};
}

std::string byteToText(std::uint8_t value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(value));
    return text;
}

std::string indexToCaption(int index) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(index));
    return text;
}

Result<std::uint16_t> textToWord(std::string_view text) {
    std::string prefixed = "0x";
    prefixed.append(text);
    const Result<std::int32_t> value = StrToInt(prefixed);
    if (!value) {
        return value.failure();
    }
    // The mask drops what lies above 16 bits: 0x12345 gives 0x2345.
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(*value) & 0xFFFFu);
}

} // namespace scandeck
