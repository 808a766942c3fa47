/*
 * Fetches the process's wide arguments and reaches the console behind a standard stream through
 * Win32 calls.
 */
#include "WindowsConsole.h"

// shellapi.h uses the types of windows.h.
#include <shellapi.h>

namespace scandeck {

std::vector<std::wstring> wideArguments() {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> arguments;
    // When the split fails the list is empty, without even the program's name.
    if (words == nullptr) {
        return arguments;
    }
    for (int i = 0; i < count; ++i) {
        arguments.emplace_back(words[i]);
    }
    // One block holds the array and its strings, so it is freed after the copying.
    LocalFree(words);
    return arguments;
}

HANDLE consoleOf(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    // GetConsoleMode fails for a file or pipe.
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0
               ? handle
               : nullptr;
}

void writeToConsole(HANDLE console, const std::wstring& text) {
    DWORD written = 0;
    WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

} // namespace scandeck
