#include "ProtocolLine.h"

#include "EscapedText.h"
#include "PortProtocol.h"
#include "Utf8.h"

#include <algorithm>

namespace scandeck {

std::string reasonLine(std::string_view text) {
    return escapeControlCharacters(text);
}

std::string refusalLine(std::string_view reason) {
    std::string line(portprotocol::kRefusalPrefix);
    line += reasonLine(reason);
    if (line.size() <= portprotocol::kLongestFirstLine) {
        return line;
    }
    // The escaper works a character (or a byte that is none) at a time, so escaping the reason
    // piece by piece gives the same text and a cut that splits no character and no escape.
    constexpr std::string_view kCut = "...";
    line.assign(portprotocol::kRefusalPrefix);
    std::size_t at = 0;
    while (at < reason.size()) {
        char32_t ignored = 0;
        const std::size_t length =
            std::max<std::size_t>(utf8SequenceAt(reason.substr(at), ignored), 1);
        const std::string piece = reasonLine(reason.substr(at, length));
        if (line.size() + piece.size() + kCut.size() > portprotocol::kLongestFirstLine) {
            break;
        }
        line += piece;
        at += length;
    }
    return line.append(kCut);
}

std::string shownHelperText(std::string_view text) {
    return escapeControlCharactersOf(text, Backslashes::Keep);
}

} // namespace scandeck
