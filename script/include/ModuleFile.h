#pragma once

#include "Result.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace scandeck {

/// The start of a file as readFileHead reads it.
struct FileHead {
    /// The bytes read: at most the maximum asked for.
    std::vector<std::uint8_t> bytes;
    /// The file's size in bytes: what was read when the end was reached, otherwise the size
    /// that the system gives (at least what was read).
    std::uint64_t fileSize = 0;
};

/// Reads at most `maxBytes` from the start of the regular file at `path`; a directory, FIFO,
/// device or other non-regular file is refused before anything is read, and nothing blocks.
/// Fails with the system's reason, or with what kind of file it is.
Result<FileHead> readFileHead(const std::string& path, std::size_t maxBytes);

/// Writes `data` to `path` so that the file holds either all of it or what it held before:
/// through a temporary file in the same folder renamed over the target, or straight into the
/// target when the folder takes no temporary file. Only regular files are written: a target
/// that is a directory, device, FIFO or socket, or that lies on one of the kernel's own file
/// systems (proc, sysfs ...), is refused before anything is written. A symbolic link is
/// followed: the file it points to is replaced and the link stays; but not another user's link
/// in a sticky folder that everyone may write, such as /tmp, which is refused whatever the
/// kernel's fs.protected_symlinks says. Fails, when not every byte
/// reached the file, with the system's reason or why the target was refused.
Status writeFileSafely(const std::string& path, const std::vector<std::uint8_t>& data);

} // namespace scandeck
