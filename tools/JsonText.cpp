#include "JsonText.h"

#include "EscapedText.h"
#include "Utf8.h"

namespace scandeck {

namespace {

// `unit` is one UTF-16 code unit: four hex digits always hold it.
void appendUnicodeEscape(std::string& out, unsigned unit) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += kHexDigits[(unit >> shift) & 0xFu];
    }
}

// JSON's own short escapes; every other control character, DEL and the characters that a
// terminal obeys or that show as nothing as \uNNNN (a pair of them past U+FFFF), so that the
// output is also safe to show on a terminal.
void appendEscaped(std::string& out, char32_t cp) {
    switch (cp) {
    case U'"':
        out += "\\\"";
        return;
    case U'\\':
        out += "\\\\";
        return;
    case U'\b':
        out += "\\b";
        return;
    case U'\f':
        out += "\\f";
        return;
    case U'\n':
        out += "\\n";
        return;
    case U'\r':
        out += "\\r";
        return;
    case U'\t':
        out += "\\t";
        return;
    default:
        break;
    }
    if (cp < 0x20 || cp == 0x7F || isHiddenCharacter(cp)) {
        if (cp > 0xFFFF) {
            const auto offset = static_cast<unsigned>(cp - 0x10000);
            appendUnicodeEscape(out, 0xD800u + (offset >> 10));
            appendUnicodeEscape(out, 0xDC00u + (offset & 0x3FFu));
        } else {
            appendUnicodeEscape(out, static_cast<unsigned>(cp));
        }
        return;
    }
    appendUtf8(out, cp);
}

} // namespace

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        const std::size_t length = utf8SequenceAt(text.substr(i), cp);
        // File names may hold any bytes; JSON needs valid UTF-8, so each byte that starts no
        // valid sequence is replaced.
        if (length == 0) {
            cp = 0xFFFD;
        }
        appendEscaped(out, cp);
        i += length == 0 ? 1 : length;
    }
    out += '"';
    return out;
}

std::string jsonStringArray(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            out += ",";
        }
        out += jsonString(items[i]);
    }
    out += "]";
    return out;
}

} // namespace scandeck
