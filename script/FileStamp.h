#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace scandeck {

/// What identifies one version of a file without reading it. Beyond size and modification time,
/// the file's identity tells a file replaced by renaming, and the change time (where the system
/// keeps one) a rewrite whose modification time was set back (cp -p, touch -d).
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t identity = 0;
    std::uint64_t size = 0;
    /// Nanoseconds since the system's epoch for file times.
    std::int64_t modified = 0;
    std::int64_t changed = 0;

    bool operator==(const FileStamp& other) const {
        return device == other.device && identity == other.identity && size == other.size &&
               modified == other.modified && changed == other.changed;
    }
};

/// The stamp of the regular file at `path`; none when it is missing or not a regular file.
std::optional<FileStamp> regularFileStamp(const std::string& path);

/// The whole content of the regular file at `path` into `bytes`, and its stamp as it was
/// opened; none when it cannot be read or is not a regular file. Nothing blocks.
std::optional<FileStamp> readRegularFile(const std::string& path, std::string& bytes);

/// Whether the file was written so recently that a second write within the same tick of the
/// file system's clock could leave the same stamp. A stamp in the future counts as recent.
bool modifiedRecently(const FileStamp& stamp);

} // namespace scandeck
