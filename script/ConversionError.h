#pragma once

#include <stdexcept>
#include <string>

namespace scandeck {

/// The message of a text that is no valid integer: "'<text>' is not a valid integer value".
inline std::string conversionErrorText(const std::string& text) {
    return "'" + text + "' is not a valid integer value";
}

/// A text that is no valid integer; what() is conversionErrorText of the text.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const std::string& text)
        : std::runtime_error(conversionErrorText(text)), m_text(text) {}

    /// The text that failed the conversion.
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

} // namespace scandeck
