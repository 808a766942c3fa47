#pragma once

#include <string>
#include <string_view>

/// `text` made safe to print on a terminal: control characters (C0, DEL and C1) and bytes that
/// are no valid UTF-8 become visible escapes ("\t", "\n", "\r", "\x1B", "\u009B"), so that a
/// text from a file can neither move the cursor nor switch the terminal's mode.
std::string terminalSafe(std::string_view text);
