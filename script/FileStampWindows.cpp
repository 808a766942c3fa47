/*
 * Identifies file versions and reads whole regular files through Win32 handles. Both public
 * readers open the path with openForReading and take the stamp from that handle with stampOf,
 * which also decides whether the file is acceptable. Each then closes the handle itself, since a
 * plain HANDLE has no owner to do so.
 */
#include "FileStamp.h"
#include "WindowsText.h"

#include <windows.h>

namespace scandeck {
namespace {

// NTFS keeps times in 100 ns ticks; FAT's modification time has a 2 s tick.
constexpr std::int64_t kSettleNanoseconds = 2'000'000'000;

std::int64_t nanoseconds(const FILETIME& time) {
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return static_cast<std::int64_t>(ticks) * 100;
}

// The open file's stamp, or none when it is no regular file. NTFS keeps a change time beside
// the modification time, as POSIX systems do.
std::optional<FileStamp> stampOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO times{};
    // The order matters: pipes and consoles are turned away by type first, and `info` must be
    // filled before its attributes are tested. The last call is needed because
    // BY_HANDLE_FILE_INFORMATION has no change time.
    if (GetFileType(file) != FILE_TYPE_DISK || GetFileInformationByHandle(file, &info) == 0 ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0 ||
        GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times) == 0) {
        return std::nullopt;
    }
    FileStamp stamp;
    stamp.device = info.dwVolumeSerialNumber;
    // The high half is widened before the shift, since a 32-bit value cannot be shifted by 32.
    // High 1 and low 5 give 4294967301.
    stamp.identity = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    stamp.modified = nanoseconds(info.ftLastWriteTime);
    stamp.changed = times.ChangeTime.QuadPart * 100;
    return stamp;
}

HANDLE openForReading(const std::string& path) {
    // Sharing all three kinds of access lets the open succeed while another program has the file
    // open for writing, and lets others write, rename or delete it during the reading.
    return CreateFileW(wideText(path).c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

std::optional<FileStamp> regularFileStamp(const std::string& path) {
    const HANDLE file = openForReading(path);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::optional<FileStamp> stamp = stampOf(file);
    CloseHandle(file);
    return stamp;
}

std::optional<FileStamp> readRegularFile(const std::string& path, std::string& bytes) {
    const HANDLE file = openForReading(path);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    // Taken before the first read, so a stamp taken later can reveal a write made in between.
    std::optional<FileStamp> stamp = stampOf(file);
    // Emptied even when the file is then refused for having no stamp, but left alone when the open
    // fails.
    bytes.clear();
    char buffer[65536];
    // Without a stamp nothing is read. A failed read drops the stamp, which ends the loop and
    // makes the result none, though `bytes` keeps what was read; the end of the file leaves by
    // `break` with the stamp kept.
    while (stamp) {
        DWORD count = 0;
        if (ReadFile(file, buffer, sizeof buffer, &count, nullptr) == 0) {
            stamp.reset();
        } else if (count == 0) {
            break;
        } else {
            bytes.append(buffer, count);
        }
    }
    CloseHandle(file);
    return stamp;
}

bool modifiedRecently(const FileStamp& stamp) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return nanoseconds(now) - stamp.modified < kSettleNanoseconds;
}

} // namespace scandeck
