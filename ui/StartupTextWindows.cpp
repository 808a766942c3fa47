#include "EditorOptions.h"
#include "StartupText.h"

// shellapi.h uses the types of windows.h.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

namespace scandeck {

namespace {

// A handle that leads somewhere: a console, a file or a pipe. A window program started from the
// desktop has none.
bool leadsSomewhere(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

void write(HANDLE handle, const QString& text) {
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(handle, &mode) != 0) {
        const std::wstring wide = text.toStdWString();
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    WriteFile(handle, bytes.constData(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

} // namespace

void sayBeforeWindow(StartupText kind, const QString& text) {
    const bool error = kind == StartupText::Error;
    const HANDLE handle = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (leadsSomewhere(handle)) {
        write(handle, text);
        return;
    }
    const std::wstring wide = startupBoxText(kind, text).toStdWString();
    const UINT icon =
        error ? static_cast<UINT>(MB_ICONERROR) : static_cast<UINT>(MB_ICONINFORMATION);
    MessageBoxW(nullptr, wide.c_str(), L"scandeck", static_cast<UINT>(MB_OK) | icon);
}

QStringList commandLineArguments(int, const char* const*) {
    // The narrow argv holds only what the ANSI code page can: a Cyrillic name comes as "?".
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    QStringList arguments;
    if (words == nullptr) {
        return arguments;
    }
    for (int i = 0; i < count; ++i) {
        arguments.push_back(QString::fromWCharArray(words[i]));
    }
    LocalFree(words);
    return arguments;
}

} // namespace scandeck
