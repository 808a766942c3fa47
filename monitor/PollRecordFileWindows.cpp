// The record file's calls on Windows: the C library's descriptors opened by wide name, binary, so
// that each line ends in "\n" as on Linux and a record replays on either system.
#include "PollRecordWriter.h"
#include "WindowsText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace scandeck {

Status PollRecordWriter::open() {
    const std::wstring path = wideText(m_path);
    struct _stat64 info {};
    if (_wstat64(path.c_str(), &info) == 0 && (info.st_mode & _S_IFMT) != _S_IFREG) {
        // Windows opens no folder as a file; the reason is Linux's.
        return stop((info.st_mode & _S_IFMT) == _S_IFDIR ? std::strerror(EISDIR)
                                                         : "Not a regular file");
    }
    m_fd = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
    if (m_fd < 0) {
        return stop(std::strerror(errno));
    }
    if (_fstat64(m_fd, &info) != 0) {
        return stop(std::strerror(errno));
    }
    if ((info.st_mode & _S_IFMT) != _S_IFREG) {
        return stop("Not a regular file");
    }
    return {};
}

Status PollRecordWriter::writeAll(const std::string& text) {
    const __int64 lineStart = _lseeki64(m_fd, 0, SEEK_END);
    std::size_t done = 0;
    while (done < text.size()) {
        const auto chunk = static_cast<unsigned>(std::min<std::size_t>(text.size() - done, 65536));
        const int written = _write(m_fd, text.data() + done, chunk);
        if (written <= 0) {
            const int error = written < 0 ? errno : EIO;
            // A line cut short (a full disk) would make the whole record unreadable.
            if (done > 0 && lineStart >= 0) {
                [[maybe_unused]] const errno_t cut = _chsize_s(m_fd, lineStart);
            }
            return stop(std::strerror(error));
        }
        done += static_cast<std::size_t>(written);
    }
    return {};
}

void PollRecordWriter::close() {
    if (m_fd >= 0) {
        _close(m_fd);
        m_fd = -1;
    }
}

} // namespace scandeck
