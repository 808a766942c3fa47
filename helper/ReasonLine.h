#pragma once

#include "EscapedText.h"

#include <string>

namespace scandeck {

/// `text` as one line of the helper's output: escapeControlCharacters, which leaves no line
/// break, control character or lone backslash in it, so that a reason taken from sysfs cannot
/// break the protocol's line or reach a terminal as an escape sequence.
inline std::string reasonLine(const std::string& text) {
    return escapeControlCharacters(text);
}

} // namespace scandeck
