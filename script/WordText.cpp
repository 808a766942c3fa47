#include "WordText.h"

#include "StrToInt.h"

#include <cstdio>

namespace scandeck {

std::string wordToText(std::uint16_t word) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(word));
    return text;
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

std::uint16_t textToWord(std::string_view text) {
    const std::string prefixed = "0x" + std::string(text);
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(StrToInt(prefixed)) & 0xFFFFu);
}

} // namespace scandeck
