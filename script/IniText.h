#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace scandeck {

/// Values of one INI section by lower-cased key.
using IniKeys = std::unordered_map<std::string, std::string>;

/// Sections of an INI text by lower-cased name.
using IniSections = std::unordered_map<std::string, IniKeys>;

/// Entries of UTF-8 INI text as the Windows profile reader returns them: blanks trimmed, one
/// matching pair of quotes removed, values cut to 2047 characters, the first section and key
/// of each name kept.
IniSections parseIniText(std::string_view text);

/// `text` with ASCII letters in lower case, the form in which names and keys are matched.
std::string foldCase(std::string_view text);

} // namespace scandeck
