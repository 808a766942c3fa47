#pragma once

#include <string>

namespace scandeck {

/// `utf8` as UTF-16, for the wide Windows calls; invalid sequences become U+FFFD.
std::wstring wideText(const std::string& utf8);

/// `wide` as UTF-8.
std::string utf8Text(const std::wstring& wide);

/// Why the Windows call that set `error` (GetLastError) failed: the C library's text for the
/// errors that have one, so messages read as they do on Linux, else the system's own text.
std::string windowsErrorReason(unsigned long error);

} // namespace scandeck
