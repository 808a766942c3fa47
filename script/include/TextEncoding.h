#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace scandeck {

/// Single-byte Windows Cyrillic text (code page 1251) as UTF-8.
std::string decodeCp1251(std::string_view bytes);

/// UTF-16 text of the given byte order as UTF-8; a lone surrogate or a last odd byte becomes
/// U+FFFD.
std::string decodeUtf16(std::string_view bytes, bool bigEndian);

/// Text from a technician's Windows machine as UTF-8: UTF-16 of either byte order when it
/// begins with that byte-order mark (FF FE or FE FF), as Notepad saves "Unicode"; otherwise
/// without a UTF-8 byte-order mark, unchanged when it is valid UTF-8, and else read as code
/// page 1251. The result is always valid UTF-8.
std::string decodeWindowsText(std::string_view bytes);

} // namespace scandeck
