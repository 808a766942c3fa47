// readFileHead and writeFileSafely on Windows: wide paths (the texts are UTF-8), binary reads and
// writes through the system's handles, and the replacement through a temporary file with the
// calls that Windows provides for it, since its rename does not replace an existing file.
#include "ModuleFile.h"
#include "WindowsText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <windows.h>

namespace scandeck {
namespace {

constexpr DWORD kReadChunk = 64 * 1024;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

/// Closes its handle at the end of its scope.
class Handle {
public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return m_handle; }
    bool isOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    /// Closes the handle; false when closing failed (GetLastError says why).
    bool close() {
        const bool closed = !isOpen() || CloseHandle(m_handle) != 0;
        m_handle = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE m_handle;
};

Failure lastErrorFailure(const char* addition = "") {
    return failure(windowsErrorReason(GetLastError()) + addition);
}

Failure errnoFailure(int error) {
    return failure(std::strerror(error), error);
}

bool isSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// The device namespace (\\.\COM1, \\.\PhysicalDrive0, \\?\GLOBALROOT\...) holds no files that
// keep a module, and a disk opened there looks like a file to the calls below.
bool namesDevice(const std::wstring& path) {
    const auto startsWith = [&path](const wchar_t* prefix) {
        const std::size_t length = std::wcslen(prefix);
        return path.size() >= length &&
               std::equal(prefix, prefix + length, path.begin(), [](wchar_t a, wchar_t b) {
                   return a == (isSeparator(b) ? L'\\' : static_cast<wchar_t>(towupper(b)));
               });
    };
    return startsWith(L"\\\\.\\") || startsWith(L"\\\\?\\GLOBALROOT");
}

// Why the open file is no regular file, or empty when it is one.
std::string notRegularReason(HANDLE file) {
    switch (GetFileType(file)) {
    case FILE_TYPE_PIPE:
        return "Is a named pipe, not a regular file";
    case FILE_TYPE_CHAR:
        return "Is a device, not a regular file";
    case FILE_TYPE_DISK:
        break;
    default:
        return "Not a regular file";
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(file, &info) == 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        return "Is a device, not a regular file";
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::strerror(EISDIR);
    }
    return {};
}

// Opens `path` as it is, a folder too (so that it can be told apart), without a share lock.
HANDLE openAnything(const std::wstring& path, DWORD access) {
    return CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool writeAll(HANDLE file, const std::uint8_t* bytes, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, kReadChunk));
        DWORD written = 0;
        if (WriteFile(file, bytes + done, chunk, &written, nullptr) == 0) {
            return false;
        }
        if (written == 0) {
            SetLastError(ERROR_HANDLE_DISK_FULL);
            return false;
        }
        done += written;
    }
    return true;
}

bool readAll(HANDLE file, std::vector<std::uint8_t>& bytes, std::size_t count) {
    bytes.resize(count);
    std::size_t done = 0;
    while (done < count) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, kReadChunk));
        DWORD read = 0;
        if (ReadFile(file, bytes.data() + done, chunk, &read, nullptr) == 0) {
            return false;
        }
        if (read == 0) {
            break;
        }
        done += read;
    }
    bytes.resize(done);
    return true;
}

bool seekToStart(HANDLE file) {
    return SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN) != 0;
}

// The file that `path` names once its links are followed, in the form the wide calls take.
std::wstring finalPath(HANDLE file, const std::wstring& path) {
    std::wstring resolved(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(
            file, resolved.data(), static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
        if (length == 0) {
            return path;
        }
        if (length < resolved.size()) {
            resolved.resize(length);
            return resolved;
        }
        resolved.resize(length + 1);
    }
}

std::wstring folderOf(const std::wstring& path) {
    const auto separator = std::find_if(path.rbegin(), path.rend(), isSeparator);
    if (separator == path.rend()) {
        return L".";
    }
    return path.substr(0, static_cast<std::size_t>(path.rend() - separator) - 1);
}

std::wstring baseNameOf(const std::wstring& path) {
    const auto separator = std::find_if(path.rbegin(), path.rend(), isSeparator);
    return path.substr(static_cast<std::size_t>(path.rend() - separator));
}

// A new file beside `target`, named after it; INVALID_HANDLE_VALUE when the folder takes none.
HANDLE createTemporary(const std::wstring& target, std::wstring& temporary) {
    const std::wstring stem = folderOf(target) + L"\\." + baseNameOf(target) + L".";
    const DWORD seed = GetCurrentProcessId() ^ GetTickCount();
    for (DWORD attempt = 0; attempt < 100; ++attempt) {
        temporary = stem + std::to_wstring((seed + attempt * 7919) % 1000000);
        const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) {
            return file;
        }
    }
    return INVALID_HANDLE_VALUE;
}

Status writeThroughTemporary(HANDLE handle, const std::wstring& temporary,
                             const std::wstring& target, bool exists,
                             const std::vector<std::uint8_t>& data) {
    Handle file(handle);
    bool done = writeAll(file.get(), data.data(), data.size()) && FlushFileBuffers(file.get());
    done = file.close() && done;
    if (done) {
        // ReplaceFileW keeps what belongs to the target (its attributes, security, creation
        // time); a new target is the temporary file renamed.
        done = exists ? ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                      : MoveFileExW(temporary.c_str(), target.c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    }
    if (!done) {
        const DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        return failure(windowsErrorReason(error));
    }
    return {};
}

// The folder takes no new file, so the target is overwritten in place. The bytes it loses are
// kept in memory and written back when a step fails, so it ends up as it was.
Status writeInPlace(const std::wstring& target, const std::vector<std::uint8_t>& data) {
    const Handle file(openAnything(target, GENERIC_READ | GENERIC_WRITE));
    if (!file.isOpen()) {
        return lastErrorFailure();
    }
    // What was checked by name may have been swapped since; the open file is what gets written.
    if (std::string reason = notRegularReason(file.get()); !reason.empty()) {
        return failure(std::move(reason));
    }
    LARGE_INTEGER oldSize{};
    std::vector<std::uint8_t> oldHead;
    if (GetFileSizeEx(file.get(), &oldSize) == 0 ||
        !readAll(file.get(), oldHead,
                 std::min(static_cast<std::size_t>(oldSize.QuadPart), data.size()))) {
        return lastErrorFailure();
    }
    const auto replaceWith = [&file](const std::uint8_t* bytes, std::size_t count,
                                     LARGE_INTEGER size) {
        return seekToStart(file.get()) && writeAll(file.get(), bytes, count) &&
               SetFilePointerEx(file.get(), size, nullptr, FILE_BEGIN) != 0 &&
               SetEndOfFile(file.get()) != 0 && FlushFileBuffers(file.get()) != 0;
    };
    LARGE_INTEGER newSize{};
    newSize.QuadPart = static_cast<LONGLONG>(data.size());
    if (replaceWith(data.data(), data.size(), newSize)) {
        return {};
    }
    const DWORD error = GetLastError();
    const bool restored = replaceWith(oldHead.data(), oldHead.size(), oldSize);
    return failure(windowsErrorReason(error) +
                   (restored ? "" : " (the file's former content could not be restored)"));
}

} // namespace

Result<FileHead> readFileHead(const std::string& path, std::size_t maxBytes) {
    const std::wstring wide = wideText(path);
    if (namesDevice(wide)) {
        return failure("Is a device, not a regular file");
    }
    const Handle file(openAnything(wide, GENERIC_READ));
    if (!file.isOpen()) {
        return lastErrorFailure();
    }
    if (std::string reason = notRegularReason(file.get()); !reason.empty()) {
        return failure(std::move(reason));
    }
    FileHead head;
    if (!readAll(file.get(), head.bytes, maxBytes)) {
        return lastErrorFailure();
    }
    LARGE_INTEGER size{};
    const std::uint64_t stated =
        GetFileSizeEx(file.get(), &size) != 0 ? static_cast<std::uint64_t>(size.QuadPart) : 0;
    head.fileSize = head.bytes.size() < maxBytes
                        ? head.bytes.size()
                        : std::max<std::uint64_t>(stated, head.bytes.size());
    return head;
}

Status writeFileSafely(const std::string& path, const std::vector<std::uint8_t>& data) {
    const std::wstring wide = wideText(path);
    if (wide.empty() || isSeparator(wide.back())) {
        return errnoFailure(EISDIR);
    }
    if (namesDevice(wide)) {
        return failure("Is a device, not a regular file");
    }
    std::wstring target = wide;
    bool exists = false;
    {
        const Handle existing(openAnything(wide, 0));
        if (existing.isOpen()) {
            if (std::string reason = notRegularReason(existing.get()); !reason.empty()) {
                return failure(std::move(reason));
            }
            exists = true;
            // Through a link the file it points to is replaced, beside itself, and the link stays.
            target = finalPath(existing.get(), wide);
        } else if (const DWORD error = GetLastError();
                   error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            return failure(windowsErrorReason(error));
        }
    }
    std::wstring temporary;
    const HANDLE file = createTemporary(target, temporary);
    if (file != INVALID_HANDLE_VALUE) {
        return writeThroughTemporary(file, temporary, target, exists, data);
    }
    const DWORD error = GetLastError();
    if (exists) {
        return writeInPlace(target, data);
    }
    return failure(windowsErrorReason(error));
}

} // namespace scandeck
