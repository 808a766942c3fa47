#include "SvgWriter.h"

#include "TextEncoding.h"

#include <cassert>
#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

bool isNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

[[maybe_unused]] bool isXmlName(std::string_view name) {
    if (name.empty() || !isNameStart(name.front())) {
        return false;
    }
    for (const char c : name) {
        if (!isNameStart(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

// Length of the valid UTF-8 sequence at the start of `text`, or 0.
std::size_t sequenceLength(std::string_view text) {
    for (std::size_t length = 1; length <= 4 && length <= text.size(); ++length) {
        if (scandeck::isValidUtf8(text.substr(0, length))) {
            return length;
        }
    }
    return 0;
}

} // namespace

std::string xmlEscaped(std::string_view text, bool inAttribute) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t length = sequenceLength(text.substr(i));
        if (length == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        const std::string_view sequence = text.substr(i, length);
        i += length;
        // Non-characters, and the C1 controls, which XML allows but asks documents to avoid and
        // which some terminals take as the start of an escape sequence.
        if (sequence == "\xEF\xBF\xBE" || sequence == "\xEF\xBF\xBF" ||
            (length == 2 && sequence[0] == '\xC2' &&
             static_cast<unsigned char>(sequence[1]) <= 0x9F)) {
            out += kReplacement;
            continue;
        }
        if (length > 1) {
            out += sequence;
            continue;
        }
        const char c = sequence.front();
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += inAttribute ? "&quot;" : "\"";
            break;
        case '\'':
            out += inAttribute ? "&apos;" : "'";
            break;
        // A parser turns these into blanks in attributes and a carriage return into a line
        // feed everywhere; references keep them.
        case '\t':
            out += inAttribute ? "&#9;" : "\t";
            break;
        case '\n':
            out += inAttribute ? "&#10;" : "\n";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') {
                out += kReplacement;
            } else {
                out += c;
            }
            break;
        }
    }
    return out;
}

std::string svgNumber(double value) {
    if (!std::isfinite(value)) {
        return "0";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string out = text;
    while (out.back() == '0') {
        out.pop_back();
    }
    if (out.back() == '.') {
        out.pop_back();
    }
    return out == "-0" ? "0" : out;
}

SvgWriter::SvgWriter(double width, double height) {
    m_out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    start("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                  {"width", svgNumber(width)},
                  {"height", svgNumber(height)},
                  {"viewBox", "0 0 " + svgNumber(width) + " " + svgNumber(height)}});
}

void SvgWriter::openTag(std::string_view name, std::initializer_list<SvgAttribute> attributes) {
    assert(isXmlName(name));
    m_out += '<';
    m_out += name;
    for (const SvgAttribute& attribute : attributes) {
        assert(isXmlName(attribute.name));
        m_out += ' ';
        m_out += attribute.name;
        m_out += "=\"";
        m_out += xmlEscaped(attribute.value, true);
        m_out += '"';
    }
}

void SvgWriter::start(std::string_view name, std::initializer_list<SvgAttribute> attributes) {
    openTag(name, attributes);
    m_out += ">\n";
    m_open.emplace_back(name);
}

void SvgWriter::end() {
    assert(!m_open.empty());
    m_out += "</" + m_open.back() + ">\n";
    m_open.pop_back();
}

void SvgWriter::empty(std::string_view name, std::initializer_list<SvgAttribute> attributes) {
    openTag(name, attributes);
    m_out += "/>\n";
}

void SvgWriter::textElement(std::string_view name, std::initializer_list<SvgAttribute> attributes,
                            std::string_view text) {
    openTag(name, attributes);
    m_out += '>';
    m_out += xmlEscaped(text, false);
    m_out += "</";
    m_out += name;
    m_out += ">\n";
}

std::string SvgWriter::finish() {
    assert(m_open.size() == 1);
    end();
    return std::move(m_out);
}
