#pragma once

// The program's own command line and standard streams on Windows, as the editor and the tool
// both use them: the arguments as the wide strings Windows passes (the narrow ones hold only what
// the ANSI code page can), and text for a console written to it as wide text (a console shows
// bytes in its own code page).

#include <string>
#include <vector>
#include <windows.h>

namespace scandeck {

/// The program's arguments as Windows passes them, its name first.
std::vector<std::wstring> wideArguments();

/// The console that the standard stream `which` (STD_OUTPUT_HANDLE, STD_ERROR_HANDLE) shows;
/// nullptr when it leads to a file, a pipe or nowhere.
HANDLE consoleOf(DWORD which);

/// Writes `text` to `console` as it stands.
void writeToConsole(HANDLE console, const std::wstring& text);

} // namespace scandeck
