/*
 * Start-up text goes to the first place that can show it: a console, then a redirected standard
 * handle as UTF-8, and last a message box. The arguments come from wideArguments(), and the narrow
 * ones passed in are ignored.
 */
#include "EditorOptions.h"
#include "StartupText.h"
#include "WindowsConsole.h"

namespace scandeck {

namespace {

// A handle that leads somewhere: a console, a file or a pipe. A window program started from the
// desktop has none.
bool leadsSomewhere(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

void sayBeforeWindow(StartupText kind, const QString& text) {
    const bool error = kind == StartupText::Error;
    const DWORD which = error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
    if (const HANDLE console = consoleOf(which)) {
        writeToConsole(console, text.toStdWString());
        return;
    }
    if (const HANDLE handle = GetStdHandle(which); leadsSomewhere(handle)) {
        const QByteArray bytes = text.toUtf8();
        DWORD written = 0;
        WriteFile(handle, bytes.constData(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        return;
    }
    // Only the box gets the shortened text; a console, file or pipe receives it whole, with its
    // prefix and line ends.
    const std::wstring wide = startupBoxText(kind, text).toStdWString();
    const UINT icon =
        error ? static_cast<UINT>(MB_ICONERROR) : static_cast<UINT>(MB_ICONINFORMATION);
    MessageBoxW(nullptr, wide.c_str(), L"scandeck", static_cast<UINT>(MB_OK) | icon);
}

QStringList commandLineArguments(int, const char* const*) {
    QStringList arguments;
    for (const std::wstring& word : wideArguments()) {
        arguments.push_back(QString::fromStdWString(word));
    }
    return arguments;
}

} // namespace scandeck
