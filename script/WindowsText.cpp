/*
 * Converts text between UTF-8 and UTF-16 for Windows calls and puts Windows error codes into
 * words. Each conversion calls the system twice, first for the length and then to fill a string of
 * that size. windowsErrorReason looks for a matching errno first and otherwise converts the
 * system's wide message with utf8Text.
 */
#include "WindowsText.h"

#include <cerrno>
#include <cstring>
#include <windows.h>

namespace scandeck {

std::wstring wideText(const std::string& utf8) {
    // The Windows function treats a length of 0 as an error, so empty text is answered here.
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    // With an explicit size no terminator is needed or counted, and embedded nulls are converted
    // like other characters.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string utf8Text(const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

namespace {

struct ErrorNumber {
    DWORD windows;
    int posix;
};

// Several Windows codes may share one errno; a code not listed gets the system's text.
constexpr ErrorNumber kErrorNumbers[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_NAME, ENOENT},      {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_ACCESS_DENIED, EACCES},     {ERROR_SHARING_VIOLATION, EACCES},
    {ERROR_LOCK_VIOLATION, EACCES},    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_FILE_EXISTS, EEXIST},       {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_DISK_FULL, ENOSPC},         {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_DIRECTORY, ENOTDIR},        {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM}, {ERROR_OUTOFMEMORY, ENOMEM},
};

} // namespace

std::string windowsErrorReason(unsigned long error) {
    for (const ErrorNumber& known : kErrorNumbers) {
        if (known.windows == error) {
            return std::strerror(known.posix);
        }
    }
    // With ALLOCATE_BUFFER the call stores the address of its own buffer here, hence the cast
    // below. The text is copied into `reason` before LocalFree releases that buffer.
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // If the call finds no message, the length is 0 and `reason` stays empty, so the result falls
    // back to the error number.
    std::wstring reason(text != nullptr ? text : L"", length);
    LocalFree(text);
    // The system's texts end in a full stop and a line end; the messages add their own.
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' ||
                               reason.back() == L'.' || reason.back() == L' ')) {
        reason.pop_back();
    }
    return reason.empty() ? "Windows error " + std::to_string(error) : utf8Text(reason);
}

} // namespace scandeck
