#pragma once

#include <unistd.h>

namespace scandeck {

/// Owns an open file descriptor (or none, when negative) and closes it at the end of its scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    /// The descriptor, negative for none.
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace scandeck
