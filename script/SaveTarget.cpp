/*
 * Walks a path part by part, as the kernel would, and swaps each symbolic link for its target
 * until only real names are left. `pending` holds the parts still to visit and `resolved` the
 * folders already walked. A link's target goes back to the front of `pending`, so links inside
 * targets pass through the same loop and the same ownership check. File system queries go through
 * the FileOperations passed in, and errno is read right after the call that failed.
 */
#include "SaveTarget.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <sys/stat.h>
#include <vector>

namespace scandeck {
namespace {

// As many links as the kernel follows on one path before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

// Empty pieces are dropped, so leading, trailing and doubled slashes vanish: "/a//b/" gives "a"
// and "b".
std::deque<std::string> partsOf(const std::string& path) {
    std::deque<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > start) {
            parts.emplace_back(path, start, end - start);
        }
        start = end + 1;
    }
    return parts;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string path;
    for (const std::string& part : parts) {
        path += "/" + part;
    }
    return path.empty() ? "/" : path;
}

Failure systemFailure(int error) {
    return failure(std::strerror(error), error);
}

// The kernel's rule for a link in `folder`: followed unless the folder is sticky and
// world-writable and the link belongs neither to the user nor to the folder's owner.
bool mayFollow(const struct stat& link, const struct stat& folder, uid_t user) {
    const bool shared = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || link.st_uid == user || link.st_uid == folder.st_uid;
}

// The folders that `path` starts from: none for an absolute path, the current folder's parts
// for a relative one.
Result<std::vector<std::string>> startingParts(const std::string& path, FileOperations& ops) {
    std::vector<std::string> parts;
    if (!path.empty() && path[0] == '/') {
        return parts;
    }
    std::string here;
    if (ops.currentFolder(here) != 0) {
        return systemFailure(errno);
    }
    for (std::string& part : partsOf(here)) {
        parts.push_back(std::move(part));
    }
    return parts;
}

} // namespace

Result<std::string> resolveSaveTarget(const std::string& path, FileOperations& ops) {
    std::deque<std::string> pending = partsOf(path);
    Result<std::vector<std::string>> start = startingParts(path, ops);
    if (!start) {
        return start.failure();
    }
    std::vector<std::string> resolved = std::move(start).value();
    int linksFollowed = 0;
    while (!pending.empty()) {
        std::string part = std::move(pending.front());
        pending.pop_front();
        if (part == ".") {
            continue;
        }
        // Applied to folders whose links are already resolved, so ".." after a link leads to the
        // parent of its target. At the root it changes nothing.
        if (part == "..") {
            if (!resolved.empty()) {
                resolved.pop_back();
            }
            continue;
        }
        const std::string folder = joined(resolved);
        // `folder` is taken before this push and `here` after it, so they name the parent and the
        // entry itself.
        resolved.push_back(part);
        const std::string here = joined(resolved);
        struct stat entry {};
        if (ops.statLink(here, entry) != 0) {
            // Only the last part may be missing. Its name is already in `resolved`, so a link to a
            // file that does not exist yet resolves to the file to be created.
            if (errno == ENOENT && pending.empty()) {
                break; // a new file
            }
            return systemFailure(errno);
        }
        if (!S_ISLNK(entry.st_mode)) {
            if (!pending.empty() && !S_ISDIR(entry.st_mode)) {
                return systemFailure(ENOTDIR);
            }
            continue;
        }
        struct stat folderInfo {};
        if (ops.statPath(folder, folderInfo) != 0) {
            return systemFailure(errno);
        }
        if (!mayFollow(entry, folderInfo, ops.userId())) {
            return failure(std::string(std::strerror(EACCES)) + ": " + here +
                           " is a link that another user put in a shared folder");
        }
        // Counted over the whole walk, so a circle such as a -> b -> a ends at the 41st link.
        if (++linksFollowed > kMaxLinks) {
            return systemFailure(ELOOP);
        }
        std::string target;
        if (ops.readLink(here, target) != 0) {
            return systemFailure(errno);
        }
        // A relative target starts from the link's folder, so only the link's name goes. With /a/l
        // -> ../b, the path /a/l/f leaves "a" resolved and "..", "b", "f" pending, which gives
        // /b/f.
        resolved.pop_back();
        if (!target.empty() && target[0] == '/') {
            resolved.clear();
        }
        std::deque<std::string> targetParts = partsOf(target);
        pending.insert(pending.begin(), targetParts.begin(), targetParts.end());
    }
    return joined(resolved);
}

} // namespace scandeck
