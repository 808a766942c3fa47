#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace scandeck {

/// Result of reading a module file.
struct FileReadResult {
    /// Whether the file could be read.
    bool ok = false;
    /// The bytes read: at most the maximum asked for.
    std::vector<std::uint8_t> bytes;
    /// The file's size in bytes: what was read when the end was reached, otherwise the size
    /// that the system gives (at least what was read).
    std::uint64_t fileSize = 0;
    /// Why the file could not be read (the system's reason), when not ok.
    std::string error;
};

/// Reads at most `maxBytes` from the start of the regular file at `path`; a directory, FIFO,
/// device or other non-regular file is refused before anything is read, and nothing blocks.
FileReadResult readFileHead(const std::string& path, std::size_t maxBytes);

/// Result of writing a file.
struct FileWriteResult {
    /// Whether every byte reached the file.
    bool ok = false;
    /// Why the file could not be written (the system's reason), when not ok.
    std::string error;
};

/// Writes `data` to `path` so that the file holds either all of it or what it held before:
/// through a temporary file in the same folder renamed over the target, or straight into the
/// target when the folder takes no temporary file. Only regular files are written: a target
/// that is a directory, device, FIFO or socket, or that lies on one of the kernel's own file
/// systems (proc, sysfs ...), is refused before anything is written. A symbolic link is
/// followed: the file it points to is replaced and the link stays.
FileWriteResult writeFileSafely(const std::string& path, const std::vector<std::uint8_t>& data);

} // namespace scandeck
