#pragma once

#include <string>
#include <string_view>

namespace scandeck {

/// Text that names files (a path, a message about a file), made safe for the terminal as
/// escapeControlCharacters makes it, except that on Windows a backslash stays one: there it
/// separates folders, and file names hold no control characters, so every escape left is one of
/// ours and a path reads as the user wrote it.
std::string shownText(std::string_view text);

} // namespace scandeck
