#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace scandeck {

/// One attribute of an element; the value is escaped when it is written.
struct SvgAttribute {
    std::string_view name;
    std::string value;
};

/// Writes an SVG document element by element: every text and attribute value is escaped and
/// every element closed, so no markup is ever put together from strings by hand. Element and
/// attribute names are the program's own and must be XML names.
class SvgWriter {
public:
    /// A document `width` x `height` user units large, whose root is open.
    SvgWriter(double width, double height);

    /// Opens an element with `attributes`; end() closes it.
    void start(std::string_view name, std::initializer_list<SvgAttribute> attributes = {});
    /// Closes the element opened last.
    void end();
    /// An element without content.
    void empty(std::string_view name, std::initializer_list<SvgAttribute> attributes = {});
    /// An element holding only `text`.
    void textElement(std::string_view name, std::initializer_list<SvgAttribute> attributes,
                     std::string_view text);

    /// Closes the root and gives the document; every other element must have been closed.
    std::string finish();

private:
    void openTag(std::string_view name, std::initializer_list<SvgAttribute> attributes);

    std::string m_out;
    std::vector<std::string> m_open;
};

/// `value` as an SVG number: at most two decimals, no exponent, "-0" written as "0".
std::string svgNumber(double value);

/// `text` as XML character data, or as an attribute value between double quotes: markup
/// characters become references, and characters that XML cannot hold (C0 controls other than
/// tab, line feed and carriage return, U+FFFE, U+FFFF, bytes that are no valid UTF-8) U+FFFD.
std::string xmlEscaped(std::string_view text, bool inAttribute);

} // namespace scandeck
