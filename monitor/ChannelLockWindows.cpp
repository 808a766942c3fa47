// The channel locks on Windows: a byte range locked with LockFileEx far beyond the file's text,
// so that others can still read who holds it. Windows drops the lock when the process ends.
#include "ChannelLock.h"
#include "WindowsText.h"

#include <algorithm>
#include <ctime>
#include <windows.h>

namespace scandeck {

namespace {

// The high half of the offset: 0x100 * 2^32 puts the locked byte at 2^40. A LockFileEx lock keeps
// other handles from reading the bytes it covers, so it must stay clear of the text.
constexpr DWORD kLockedOffsetHigh = 0x100;

// Sharing everything lets other processes open the file while its holder keeps it open; the byte
// lock alone decides who owns the channel. OPEN_ALWAYS makes the file when it is missing.
HANDLE openLockFile(const std::wstring& path, DWORD access) {
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Fails at once instead of waiting when another handle has the byte.
bool lockRange(HANDLE file) {
    OVERLAPPED at{};
    at.OffsetHigh = kLockedOffsetHigh;
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

// The range must match the one in lockRange exactly, or Windows does not release it.
void unlockRange(HANDLE file) {
    OVERLAPPED at{};
    at.OffsetHigh = kLockedOffsetHigh;
    UnlockFileEx(file, 0, 1, 0, &at);
}

std::string readText(HANDLE file) {
    char buffer[1024];
    DWORD got = 0;
    // holderOf reads the same handle again and again, so each read has to go back to the start.
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
        return {};
    }
    return std::string(buffer, got);
}

// The holder takes the lock before it writes its text, so a reader can come in between. Up to 20
// tries with 5 ms pauses bridge that gap; after them the result has pid 0, which watcherText words
// as "another ScanDeck window".
ChannelWatcher holderOf(HANDLE file, const std::string& key) {
    for (int i = 0; i < 20; ++i) {
        if (std::optional<ChannelWatcher> holder = parseChannelLockText(readText(file))) {
            return *holder;
        }
        Sleep(5);
    }
    return {key, 0, {}};
}

} // namespace

std::string lockTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &now);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

Result<std::string> channelLockFolder() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    // On success the length excludes the terminator; a larger value is the size the buffer would
    // need, and `temp` is then not usable.
    if (length == 0 || length > MAX_PATH) {
        return failure("cannot find the temporary folder: " + windowsErrorReason(GetLastError()));
    }
    // The path from GetTempPathW ends with a backslash, so the name follows directly.
    const std::wstring folder = std::wstring(temp, length) + L"scandeck";
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return failure("cannot make the folder " + utf8Text(folder) + ": " +
                       windowsErrorReason(GetLastError()));
    }
    return utf8Text(folder);
}

// Opens, locks, then writes who holds the lock. If the lock is refused, the attempt carries the
// holder instead of a lock, and that is not a failure.
Result<ChannelLock::Attempt> ChannelLock::take(const std::string& folder, const std::string& key) {
    const std::string path = folder + "\\" + channelLockFileName(key);
    HANDLE file = openLockFile(wideText(path), GENERIC_READ | GENERIC_WRITE);
    if (file == INVALID_HANDLE_VALUE) {
        return failure("cannot open the lock " + path + ": " + windowsErrorReason(GetLastError()));
    }
    if (!lockRange(file)) {
        Attempt held;
        held.heldBy = holderOf(file, key);
        CloseHandle(file);
        return held;
    }
    const std::string text =
        channelLockText({key, static_cast<long>(GetCurrentProcessId()), lockTimeNow()});
    DWORD written = 0;
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    // Cuts the file at the start first; otherwise a longer text from an earlier holder would leave
    // its tail behind the new one.
    if (!SetEndOfFile(file) ||
        !WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size()) {
        // The reason is built before CloseHandle, which may change the last error. Closing also
        // gives up the lock.
        const std::string why =
            "cannot write the lock " + path + ": " + windowsErrorReason(GetLastError());
        CloseHandle(file);
        return failure(why);
    }
    Attempt taken;
    // From here the ChannelLock owns the handle, which must stay open as long as the lock is to
    // hold.
    taken.lock.reset(new ChannelLock(path, key, reinterpret_cast<std::intptr_t>(file)));
    return taken;
}

ChannelLock::ChannelLock(std::string path, std::string key, std::intptr_t handle)
    : m_path(std::move(path)), m_key(std::move(key)), m_handle(handle) {}

// The file stays in the folder, so its presence says nothing about whether the channel is watched;
// watchedChannels tests the lock itself.
ChannelLock::~ChannelLock() {
    HANDLE file = reinterpret_cast<HANDLE>(m_handle);
    unlockRange(file);
    CloseHandle(file);
}

std::vector<ChannelWatcher> watchedChannels(const std::string& folder) {
    std::vector<ChannelWatcher> watchers;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(wideText(folder + "\\*.lock").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return watchers;
    }
    do {
        const std::string name = utf8Text(found.cFileName);
        HANDLE file = openLockFile(wideText(folder + "\\" + name), GENERIC_READ | GENERIC_WRITE);
        if (file == INVALID_HANDLE_VALUE) {
            // In a do loop this still evaluates the condition, so the search moves on to the next
            // file.
            continue;
        }
        if (lockRange(file)) {
            unlockRange(file);
        } else {
            // Without ".lock" the name serves as the key only if the text stays unreadable, and
            // then has its '-' signs: "0000-00-01.1-1".
            watchers.push_back(holderOf(file, name.substr(0, name.size() - 5)));
        }
        CloseHandle(file);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // Sorted by key, so the result does not depend on the order in which the folder is searched.
    std::sort(watchers.begin(), watchers.end(),
              [](const ChannelWatcher& a, const ChannelWatcher& b) { return a.key < b.key; });
    return watchers;
}

} // namespace scandeck
