#pragma once

#include <string>

namespace scandeck {

/// `text` as one line of plain text: every control character and every byte outside ASCII is
/// written as "\xNN", so that a reason taken from sysfs cannot break the protocol's line or
/// reach a terminal as an escape sequence.
std::string reasonLine(const std::string& text);

} // namespace scandeck
