// The record file's system calls on POSIX systems.
#include "FileOperations.h"
#include "KernelFileSystems.h"
#include "PollRecordWriter.h"
#include "SaveTarget.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace scandeck {

Status PollRecordWriter::open() {
    // Links are followed as a save follows them, so another user's link in a shared folder
    // cannot make the record grow a file of the user's; the file opened is the one resolved,
    // and a link put in its place meanwhile is refused (O_NOFOLLOW).
    FileOperations system;
    const Result<std::string> resolved = resolveSaveTarget(m_path, system);
    if (!resolved) {
        return stop(resolved.error());
    }
    const std::string& target = *resolved;
    // A device or FIFO is refused before it is opened: a FIFO would hold the window until a
    // reader comes, and O_NONBLOCK keeps that so should one appear in between.
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        return stop("Not a regular file");
    }
    // A kernel's file is refused before it is opened, and the file opened is checked again
    // before the first byte, since a write there changes the running system.
    struct statfs fileSystem {};
    if (::statfs(target.c_str(), &fileSystem) == 0) {
        if (const char* name = kernelFileSystemName(fileSystem)) {
            return stop(kernelFileSystemReason(name));
        }
    }
    m_fd = ::open(target.c_str(),
                  O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666);
    if (m_fd < 0) {
        return stop(std::strerror(errno));
    }
    if (::fstat(m_fd, &info) != 0) {
        return stop(std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return stop("Not a regular file");
    }
    if (::fstatfs(m_fd, &fileSystem) != 0) {
        return stop(std::strerror(errno));
    }
    if (const char* name = kernelFileSystemName(fileSystem)) {
        return stop(kernelFileSystemReason(name));
    }
    return {};
}

Status PollRecordWriter::writeAll(const std::string& text) {
    const off_t lineStart = ::lseek(m_fd, 0, SEEK_END);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(m_fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            const int error = written < 0 ? errno : EIO;
            // A line cut short (a full disk) would make the whole record unreadable. The
            // record stops either way, so a failed cut has nothing more to report.
            if (done > 0 && lineStart >= 0) {
                [[maybe_unused]] const int cut = ::ftruncate(m_fd, lineStart);
            }
            return stop(std::strerror(error));
        }
        done += static_cast<std::size_t>(written);
    }
    return {};
}

void PollRecordWriter::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace scandeck
