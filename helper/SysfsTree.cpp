/*
 * Implements SysfsAccess on a mounted folder with plain POSIX calls. Each operation joins its path
 * to m_root through fullPath and turns a failed call into a Failure that names the joined path. A
 * missing entry is an ordinary answer in readLink and exists, but an error in readFile and
 * listFolder. The root is fixed at construction and no call leaves state behind, so the operations
 * can come in any order.
 */
#include "FileDescriptor.h"
#include "SysfsAccess.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace scandeck {
namespace {

Failure systemFailure(const std::string& what, const std::string& path, int error) {
    return failure("cannot " + what + " " + path + ": " + std::strerror(error), error);
}

} // namespace

SysfsTree::SysfsTree(std::string root) : m_root(std::move(root)) {}

std::string SysfsTree::fullPath(const std::string& path) const {
    return m_root + "/" + path;
}

Result<std::string> SysfsTree::readFile(const std::string& path, std::size_t maxBytes) const {
    const std::string full = fullPath(path);
    const FileDescriptor file(::open(full.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        return systemFailure("open", full, errno);
    }
    // Sized for the most that may come and trimmed at the end. With maxBytes 6, reads of 4 and 2
    // bytes fill it and end the loop; a 4-byte file ends it at the zero read and gives 4 bytes.
    std::string content(maxBytes, '\0');
    std::size_t filled = 0;
    while (filled < maxBytes) {
        const ssize_t got = ::read(file.get(), content.data() + filled, maxBytes - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return systemFailure("read", full, errno);
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    content.resize(filled);
    return content;
}

Result<std::vector<std::string>> SysfsTree::listFolder(const std::string& path) const {
    const std::string full = fullPath(path);
    FileDescriptor fd(::open(full.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isOpen()) {
        return systemFailure("open folder", full, errno);
    }
    DIR* folder = ::fdopendir(fd.get());
    // On failure fdopendir has not taken the descriptor over, so fd still closes it.
    if (folder == nullptr) {
        return systemFailure("list", full, errno);
    }
    // From here on closedir closes the descriptor.
    (void)fd.release();
    std::vector<std::string> names;
    int error = 0;
    for (;;) {
        // readdir tells the end of the folder from a failure only through errno.
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (entry == nullptr) {
            // Kept aside because closedir may change errno.
            error = errno;
            break;
        }
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(folder);
    // Names gathered before a failure are discarded, so a caller does not mistake part of a folder
    // for the whole.
    if (error != 0) {
        return systemFailure("list", full, error);
    }
    return names;
}

Result<std::optional<std::string>> SysfsTree::readLink(const std::string& path) const {
    const std::string full = fullPath(path);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(full.c_str(), target, sizeof target);
    // An entry that exists but is no link gives EINVAL, which ends as a failure below.
    if (length < 0 && errno == ENOENT) {
        return std::optional<std::string>{};
    }
    if (length < 0) {
        return systemFailure("read link", full, errno);
    }
    // readlink cuts a long target silently and adds no terminator, so a result that fills the
    // buffer is treated as cut.
    if (static_cast<std::size_t>(length) >= sizeof target) {
        return failure("cannot read link " + full + ": its target is too long");
    }
    return std::optional<std::string>(std::string(target, static_cast<std::size_t>(length)));
}

Result<bool> SysfsTree::exists(const std::string& path) const {
    const std::string full = fullPath(path);
    struct stat status {};
    // lstat looks at the entry itself, so a link whose target is gone still exists.
    if (::lstat(full.c_str(), &status) == 0) {
        return true;
    }
    if (errno == ENOENT) {
        return false;
    }
    return systemFailure("look at", full, errno);
}

} // namespace scandeck
