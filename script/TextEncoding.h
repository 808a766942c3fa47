#pragma once

#include <string>
#include <string_view>

namespace scandeck {

/// Whether `bytes` are well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

/// Single-byte Windows Cyrillic text (code page 1251) as UTF-8.
std::string decodeCp1251(std::string_view bytes);

/// Text from a technician's Windows machine as UTF-8: without its byte-order mark when it has
/// one, unchanged when it is valid UTF-8, otherwise read as code page 1251.
std::string decodeWindowsText(std::string_view bytes);

} // namespace scandeck
