/*
 * Builds an SVG document as one string, element by element. The constructor opens the root
 * element, start and end nest further elements by way of a stack of open names, and finish closes
 * the root and gives the text away. Attribute values and text content pass through xmlEscaped on
 * their way in, whereas element and attribute names are merely asserted and have to come from the
 * code. Calls must balance: each start needs its end before finish.
 */
#include "SvgWriter.h"

#include "EscapedText.h"
#include "Utf8.h"

#include <cassert>
#include <cmath>
#include <cstdio>

namespace scandeck {

namespace {

// Stands in for each malformed byte and each unwanted character, so that a reader can see
// something was there.
constexpr const char* kReplacement = "\xEF\xBF\xBD";

// ASCII only, which is narrower than XML's own rule but enough for SVG names.
bool isNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

// Called only inside assert, which vanishes when NDEBUG is defined; the attribute prevents an
// unused-function warning there.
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

// `point`, spelt `sequence` in the text, as XML text or an attribute value.
std::string xmlCharacter(char32_t point, std::string_view sequence, bool inAttribute) {
    // Non-characters, controls and the characters that a terminal obeys or that show as nothing:
    // XML allows the C1 controls and format characters but asks documents to avoid them.
    const bool control = point < 0x20 && point != U'\t' && point != U'\n' && point != U'\r';
    if (control || point == 0x7F || point == 0xFFFE || point == 0xFFFF ||
        isHiddenCharacter(point)) {
        return kReplacement;
    }
    // The case depends on the place: a tab becomes &#9; in an attribute but stays a tab in text.
    // Quotes need escaping only in attributes, where they could end the value, while & and < would
    // start markup in either place.
    switch (point) {
    case U'&':
        return "&amp;";
    case U'<':
        return "&lt;";
    case U'>':
        return "&gt;";
    case U'"':
        return inAttribute ? "&quot;" : "\"";
    case U'\'':
        return inAttribute ? "&apos;" : "'";
    // A parser turns these into blanks in attributes and a carriage return into a line feed
    // everywhere; references keep them.
    case U'\t':
        return inAttribute ? "&#9;" : "\t";
    case U'\n':
        return inAttribute ? "&#10;" : "\n";
    case U'\r':
        return "&#13;";
    default:
        return std::string(sequence);
    }
}

} // namespace

std::string xmlEscaped(std::string_view text, bool inAttribute) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t point = 0;
        // A length of 0 means that no valid sequence starts here. One byte is then replaced and
        // skipped, so the loop moves on and picks up the next good character: an invalid byte
        // between "a" and "b" costs only itself.
        const std::size_t length = utf8SequenceAt(text.substr(i), point);
        if (length == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        out += xmlCharacter(point, text.substr(i, length), inAttribute);
        i += length;
    }
    return out;
}

std::string svgNumber(double value) {
    // NaN and infinity have no spelling as an SVG number.
    if (!std::isfinite(value)) {
        return "0";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string out = text;
    // The decimal point stops this loop before it reaches zeros of the whole part: "100.00"
    // becomes "100." and then "100", and "12.50" becomes "12.5".
    while (out.back() == '0') {
        out.pop_back();
    }
    if (out.back() == '.') {
        out.pop_back();
    }
    // A tiny negative value rounds to "-0.00" and is trimmed to "-0"; the sign is dropped.
    return out == "-0" ? "0" : out;
}

SvgWriter::SvgWriter(double width, double height) {
    m_out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The viewBox repeats width and height, so coordinates are in the same units as the declared
    // size. The element stays open until finish.
    start("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                  {"width", svgNumber(width)},
                  {"height", svgNumber(height)},
                  {"viewBox", "0 0 " + svgNumber(width) + " " + svgNumber(height)}});
}

// Leaves the tag without its closing bracket, because the callers end it differently: start with
// ">", empty with "/>", textElement with ">" and the content.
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
    // Remembered so that end can write the matching closing tag without being told the name.
    m_open.emplace_back(name);
}

// Closes the element opened last. At least one has to be open, as back() on an empty stack is
// undefined.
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
    // No line break here, unlike in start: it would become part of the text. The element closes
    // itself and never enters m_open.
    m_out += '>';
    m_out += xmlEscaped(text, false);
    m_out += "</";
    m_out += name;
    m_out += ">\n";
}

std::string SvgWriter::finish() {
    // Just the root may still be open; one more name means that an end is missing.
    assert(m_open.size() == 1);
    end();
    // Moves the text out, so the writer is used up: nothing may be added, and finish may not be
    // called again.
    return std::move(m_out);
}

} // namespace scandeck
