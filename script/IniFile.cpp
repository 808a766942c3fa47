#include "IniFile.h"

#include "FileDescriptor.h"
#include "IniText.h"
#include "TextEncoding.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace scandeck {
namespace {

// A file written this recently may be written again within the same tick of the file system's
// clock, so its time stamp cannot tell the two versions apart.
constexpr std::int64_t kSettleNanoseconds = 2'000'000'000;

std::int64_t nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 +
           static_cast<std::int64_t>(time.tv_nsec);
}

/// What identifies one version of the file without reading it. Beyond size and modification
/// time, the inode tells a file replaced by renaming and the status change time a rewrite whose
/// modification time was set back (cp -p, touch -d).
struct FileStamp {
    dev_t device;
    ino_t inode;
    off_t size;
    std::int64_t modified;
    std::int64_t changed;

    explicit FileStamp(const struct stat& info)
        : device(info.st_dev), inode(info.st_ino), size(info.st_size),
          modified(nanoseconds(info.st_mtim)), changed(nanoseconds(info.st_ctim)) {}

    bool operator==(const FileStamp& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified == other.modified && changed == other.changed;
    }

    bool modifiedRecently() const {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        // A time stamp in the future counts as recent too.
        return nanoseconds(now) - modified < kSettleNanoseconds;
    }
};

/// The whole content of the regular file at `path` and its stamp as it was opened.
bool readRegularFile(const std::string& path, std::string& bytes, struct stat& info) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count == 0) {
            return true;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

} // namespace

struct IniFile::Cache {
    std::optional<FileStamp> parsedStamp;
    IniSections sections;

    /// Brings the parsed copy up to the file as it is now; false when it cannot be read.
    bool refresh(const std::string& path) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            drop();
            return false;
        }
        const FileStamp current(info);
        if (parsedStamp == current && !current.modifiedRecently()) {
            return true;
        }
        drop();
        std::string bytes;
        if (!readRegularFile(path, bytes, info)) {
            return false;
        }
        sections = parseIniText(decodeWindowsText(bytes));
        parsedStamp = FileStamp(info);
        return true;
    }

    void drop() {
        parsedStamp.reset();
        sections.clear();
    }
};

IniFile::IniFile(std::string path) : m_path(std::move(path)), m_cache(std::make_unique<Cache>()) {}

IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    // A moved-from reader has no cache of its own and reads the file afresh.
    Cache scratch;
    Cache& cache = m_cache ? *m_cache : scratch;
    if (!cache.refresh(m_path)) {
        return std::string(defaultValue);
    }
    const auto found = cache.sections.find(foldCase(section));
    if (found == cache.sections.end()) {
        return std::string(defaultValue);
    }
    const auto entry = found->second.find(foldCase(key));
    if (entry == found->second.end()) {
        return std::string(defaultValue);
    }
    return entry->second;
}

} // namespace scandeck
