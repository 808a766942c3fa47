#pragma once

#include <string>
#include <string_view>

namespace scandeck {

/// `text` made safe to print on a terminal and to show in a window: control characters (C0, DEL,
/// C1), bytes that are not UTF-8 and invisible formatting characters (bidirectional overrides,
/// zero-width spaces, line separators) become visible escapes such as "\x1b" or "\u202e", and a
/// backslash becomes "\\", so the result shows every character it stands for and is one line.
/// Printable text, UTF-8 letters included, is kept. The one escaper of text from outside (files,
/// sysfs, the port helper) for the editor, the helper and the tool.
std::string escapeControlCharacters(std::string_view text);

} // namespace scandeck
