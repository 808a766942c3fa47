#pragma once

#include <stdexcept>
#include <string>

namespace scandeck {

/// A text that is no valid integer; what() is "'<text>' is not a valid integer value".
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const std::string& text)
        : std::runtime_error("'" + text + "' is not a valid integer value"), m_text(text) {}

    /// The text that failed the conversion.
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

} // namespace scandeck
