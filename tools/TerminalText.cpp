/*
 * Copies text through one UTF-8 sequence at a time and replaces with visible escapes what a
 * terminal could act on or not decode.
 */
#include "TerminalText.h"

#include "TextEncoding.h"

#include <cstdio>

namespace {

void appendEscape(std::string& out, const char* format, unsigned value) {
    char escape[8];
    std::snprintf(escape, sizeof escape, format, value);
    out += escape;
}

} // namespace

std::string terminalText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        const std::size_t length = scandeck::utf8SequenceAt(text.substr(i), cp);
        if (length == 0) {
            // Without the cast, a signed char 0xFF would widen to 0xffffffff and print eight
            // digits.
            appendEscape(out, "\\x%02x", static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        if (cp < 0x20 || cp == 0x7F) {
            appendEscape(out, "\\x%02x", static_cast<unsigned>(cp));
        } else if (cp >= 0x80 && cp <= 0x9F) {
            // C1 controls: U+009B alone starts an escape sequence on many terminals.
            appendEscape(out, "\\u%04x", static_cast<unsigned>(cp));
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}
