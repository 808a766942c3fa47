/*
 * Identifies file versions from stat data and reads whole regular files. regularFileStamp asks by
 * path, while readRegularFile checks and stamps the descriptor it has opened, so its stamp and
 * bytes come from the same file even if the path is replaced meanwhile. Both give none for
 * anything but a regular file.
 */
#include "FileDescriptor.h"
#include "FileStamp.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scandeck {
namespace {

// Two seconds.
constexpr std::int64_t kSettleNanoseconds = 2'000'000'000;

std::int64_t nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 +
           static_cast<std::int64_t>(time.tv_nsec);
}

FileStamp stampOf(const struct stat& info) {
    FileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.identity = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::uint64_t>(info.st_size);
    stamp.modified = nanoseconds(info.st_mtim);
    stamp.changed = nanoseconds(info.st_ctim);
    return stamp;
}

} // namespace

std::optional<FileStamp> regularFileStamp(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return stampOf(info);
}

std::optional<FileStamp> readRegularFile(const std::string& path, std::string& bytes) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, which the
    // S_ISREG test then turns away.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    // Cleared only once the file is accepted; a read that fails later leaves the part read so far
    // in `bytes`.
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count == 0) {
            // `info` dates from before the first read, so a write during the reading shows up as a
            // difference from a later stamp.
            return stampOf(info);
        }
        if (count < 0) {
            // A signal interrupted the read before any data came; it is simply repeated.
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

bool modifiedRecently(const FileStamp& stamp) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // A time in the future makes the difference negative, which is below the limit and so counts
    // as recent.
    return nanoseconds(now) - stamp.modified < kSettleNanoseconds;
}

} // namespace scandeck
