#pragma once

#include <string>
#include <string_view>

/// `text` as it may be printed to a terminal: control characters (C0, DEL and C1) become
/// `\xNN` or `\uNNNN` escapes, and each byte that starts no valid UTF-8 sequence becomes
/// `\xNN`, so that a name or text from a file can neither move the cursor nor change the
/// terminal's state. Everything else is kept as it is.
std::string terminalText(std::string_view text);
