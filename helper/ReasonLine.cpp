/*
 * Copies printable ASCII as it is and writes each other byte, and the backslash, as \x and two hex
 * digits: a new line becomes \x0a.
 */
#include "ReasonLine.h"

namespace scandeck {

std::string reasonLine(const std::string& text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string line;
    line.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            line += c;
        } else {
            line += "\\x";
            line += kDigits[byte >> 4];
            line += kDigits[byte & 0xF];
        }
    }
    return line;
}

} // namespace scandeck
