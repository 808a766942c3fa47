#pragma once

#include <unistd.h>
#include <utility>

namespace scandeck {

/// Owns an open file descriptor (or none, when negative) and closes it at the end of its scope.
/// Moving it hands the descriptor on; the one moved from holds none.
class FileDescriptor {
public:
    /// Holds no descriptor.
    FileDescriptor() = default;
    /// Takes ownership of `fd` (negative: none).
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    /// The descriptor, negative for none.
    int get() const { return m_fd; }
    /// Whether a descriptor is held.
    bool isOpen() const { return m_fd >= 0; }
    /// Gives the descriptor up without closing it; the caller closes it. None is held after.
    [[nodiscard]] int release() { return std::exchange(m_fd, -1); }
    /// Closes the descriptor held, if any, and holds `fd` (negative: none) instead.
    void reset(int fd = -1) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

} // namespace scandeck
