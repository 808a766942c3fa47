#include "FileDescriptor.h"
#include "FileOperations.h"
#include "KernelFileSystems.h"
#include "ModuleFile.h"
#include "SaveTarget.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace scandeck {
namespace {

constexpr std::size_t kReadChunk = std::size_t{64} * 1024;
constexpr mode_t kPermissionBits = S_IRWXU | S_IRWXG | S_IRWXO;
constexpr mode_t kNewFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;

std::string systemReason(int error) {
    return std::strerror(error);
}

std::string notRegularReason(mode_t mode) {
    if (S_ISDIR(mode)) {
        return systemReason(EISDIR);
    }
    if (S_ISFIFO(mode)) {
        return "Is a named pipe, not a regular file";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "Is a device, not a regular file";
    }
    if (S_ISSOCK(mode)) {
        return "Is a socket, not a regular file";
    }
    return "Not a regular file";
}

// The refusal of a file of `mode`; a folder's carries EISDIR, as a system call's would.
Failure notRegularFailure(mode_t mode) {
    return failure(notRegularReason(mode), S_ISDIR(mode) ? EISDIR : 0);
}

// Writes all of `bytes` at `offset`; a write that takes nothing counts as a full device.
// Returns 0 or the errno of the failure.
int writeAll(FileOperations& ops, int fd, const std::uint8_t* bytes, std::size_t count,
             off_t offset) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n =
            ops.writeAt(fd, bytes + done, count - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            return ENOSPC;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Reads up to `count` bytes at offset 0; returns 0 or the errno of the failure.
int readAll(FileOperations& ops, int fd, std::vector<std::uint8_t>& bytes, std::size_t count) {
    bytes.assign(count, 0);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n =
            ops.readAt(fd, bytes.data() + done, count - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return 0;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Failure systemFailure(int error, const char* addition = "") {
    return failure(systemReason(error) + addition, error);
}

// Why the target may not be written, or empty: `path` itself when it exists, and its folder,
// must both lie on an ordinary file system.
std::string kernelTargetReason(FileOperations& ops, const std::string& path, bool exists) {
    struct statfs info {};
    if (exists && ops.statFileSystem(path, info) == 0) {
        if (const char* name = kernelFileSystemName(info)) {
            return kernelFileSystemReason(name);
        }
    }
    if (ops.statFileSystem(folderOf(path), info) == 0) {
        if (const char* name = kernelFileSystemName(info)) {
            return kernelFileSystemReason(name);
        }
    }
    return {};
}

// Steps 1 - 5 on the temporary file; returns 0 or the errno of the step that failed.
int fillTemporary(FileOperations& ops, int fd, const std::vector<std::uint8_t>& data, mode_t mode) {
    if (ops.changeMode(fd, mode) != 0) {
        return errno;
    }
    if (const int error = writeAll(ops, fd, data.data(), data.size(), 0)) {
        return error;
    }
    if (ops.sync(fd) != 0) {
        return errno;
    }
    return 0;
}

Status writeThroughTemporary(FileOperations& ops, int fd, const std::string& temporary,
                             const std::string& path, const std::vector<std::uint8_t>& data,
                             mode_t mode) {
    int error = fillTemporary(ops, fd, data, mode);
    if (ops.closeFile(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && ops.renameFile(temporary, path) != 0) {
        error = errno;
    }
    if (error != 0) {
        ops.removeFile(temporary);
        return systemFailure(error);
    }
    return {};
}

// The folder takes no new file, so the target is overwritten in place. The bytes it loses are
// kept in memory and written back when a step fails, so it ends up as it was.
Status writeInPlace(FileOperations& ops, const std::string& path,
                    const std::vector<std::uint8_t>& data) {
    const FileDescriptor fd(ops.openExisting(path));
    if (fd.get() < 0) {
        return systemFailure(errno);
    }
    // What was checked by name may have been swapped since; the open file is what gets written.
    struct stat opened {};
    if (ops.statOpenFile(fd.get(), opened) != 0) {
        return systemFailure(errno);
    }
    if (!S_ISREG(opened.st_mode)) {
        return notRegularFailure(opened.st_mode);
    }
    struct statfs openedFileSystem {};
    if (ops.statOpenFileSystem(fd.get(), openedFileSystem) != 0) {
        return systemFailure(errno);
    }
    if (const char* name = kernelFileSystemName(openedFileSystem)) {
        return failure(kernelFileSystemReason(name));
    }
    const off_t oldSize = opened.st_size;
    std::vector<std::uint8_t> oldHead;
    const std::size_t headSize = std::min(static_cast<std::size_t>(oldSize), data.size());
    if (const int error = readAll(ops, fd.get(), oldHead, headSize)) {
        return systemFailure(error);
    }
    int error = writeAll(ops, fd.get(), data.data(), data.size(), 0);
    if (error == 0 && ops.truncate(fd.get(), static_cast<off_t>(data.size())) != 0) {
        error = errno;
    }
    if (error == 0 && ops.sync(fd.get()) != 0) {
        error = errno;
    }
    if (error == 0) {
        return {};
    }
    const bool restored = writeAll(ops, fd.get(), oldHead.data(), oldHead.size(), 0) == 0 &&
                          ops.truncate(fd.get(), oldSize) == 0 && ops.sync(fd.get()) == 0;
    return systemFailure(error,
                         restored ? "" : " (the file's former content could not be restored)");
}

} // namespace

int FileOperations::makeTemporary(std::string& pathTemplate) {
    return ::mkstemp(pathTemplate.data());
}

int FileOperations::openExisting(const std::string& path) {
    // Without O_NONBLOCK, a FIFO or device put in the file's place would hold the open.
    return ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

int FileOperations::statPath(const std::string& path, struct stat& info) {
    return ::stat(path.c_str(), &info);
}

int FileOperations::statOpenFile(int fd, struct stat& info) {
    return ::fstat(fd, &info);
}

int FileOperations::statFileSystem(const std::string& path, struct statfs& info) {
    return ::statfs(path.c_str(), &info);
}

int FileOperations::statOpenFileSystem(int fd, struct statfs& info) {
    return ::fstatfs(fd, &info);
}

int FileOperations::statLink(const std::string& path, struct stat& info) {
    return ::lstat(path.c_str(), &info);
}

int FileOperations::readLink(const std::string& path, std::string& target) {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) {
            return -1;
        }
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            target = std::move(buffer);
            return 0;
        }
        buffer.resize(buffer.size() * 2);
    }
}

int FileOperations::currentFolder(std::string& folder) {
    char* here = ::getcwd(nullptr, 0);
    if (here == nullptr) {
        return -1;
    }
    folder = here;
    std::free(here);
    return 0;
}

uid_t FileOperations::userId() {
    return ::geteuid();
}

ssize_t FileOperations::readAt(int fd, void* buffer, std::size_t count, off_t offset) {
    return ::pread(fd, buffer, count, offset);
}

ssize_t FileOperations::writeAt(int fd, const void* buffer, std::size_t count, off_t offset) {
    return ::pwrite(fd, buffer, count, offset);
}

int FileOperations::truncate(int fd, off_t length) {
    return ::ftruncate(fd, length);
}

int FileOperations::changeMode(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}

int FileOperations::sync(int fd) {
    return ::fsync(fd);
}

int FileOperations::closeFile(int fd) {
    return ::close(fd);
}

int FileOperations::renameFile(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str());
}

int FileOperations::removeFile(const std::string& path) {
    return ::unlink(path.c_str());
}

mode_t FileOperations::creationMask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

Result<FileHead> readFileHead(const std::string& path, std::size_t maxBytes) {
    // O_NONBLOCK keeps the open of a FIFO without writer from waiting; such files are refused
    // below before the first read.
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        return systemFailure(errno);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        return systemFailure(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return notRegularFailure(info.st_mode);
    }
    FileHead head;
    while (head.bytes.size() < maxBytes) {
        const std::size_t done = head.bytes.size();
        const std::size_t chunk = std::min(maxBytes - done, kReadChunk);
        head.bytes.resize(done + chunk);
        const ssize_t n = ::read(fd.get(), head.bytes.data() + done, chunk);
        if (n < 0 && errno == EINTR) {
            head.bytes.resize(done);
            continue;
        }
        if (n < 0) {
            return systemFailure(errno);
        }
        head.bytes.resize(done + static_cast<std::size_t>(n));
        if (n == 0) {
            break;
        }
    }
    // Files of the kernel's file systems give their size as 0, so what was read counts too.
    const auto stated = static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0));
    head.fileSize = head.bytes.size() < maxBytes
                        ? head.bytes.size()
                        : std::max<std::uint64_t>(stated, head.bytes.size());
    return head;
}

Status writeFileSafely(const std::string& path, const std::vector<std::uint8_t>& data,
                       FileOperations& ops) {
    if (path.empty() || baseNameOf(path).empty()) {
        return systemFailure(EISDIR);
    }
    struct stat info {};
    const bool exists = ops.statPath(path, info) == 0;
    // Through a link the file it points to is replaced, beside itself, and the link stays. A
    // link that leads nowhere is replaced itself, as before links were resolved here.
    Result<std::string> resolved =
        exists ? resolveSaveTarget(path, ops) : resolveSaveTarget(folderOf(path), ops);
    if (!resolved) {
        return resolved.failure();
    }
    const std::string target =
        exists ? std::move(resolved).value() : *resolved + "/" + baseNameOf(path);
    if (exists && !S_ISREG(info.st_mode)) {
        return notRegularFailure(info.st_mode);
    }
    if (std::string reason = kernelTargetReason(ops, target, exists); !reason.empty()) {
        return failure(std::move(reason));
    }
    const mode_t mode =
        exists ? (info.st_mode & kPermissionBits) : (kNewFileMode & ~ops.creationMask());
    std::string temporary = folderOf(target) + "/." + baseNameOf(target) + ".XXXXXX";
    const int fd = ops.makeTemporary(temporary);
    if (fd >= 0) {
        return writeThroughTemporary(ops, fd, temporary, target, data, mode);
    }
    const int error = errno;
    if (exists) {
        return writeInPlace(ops, target, data);
    }
    return systemFailure(error);
}

Status writeFileSafely(const std::string& path, const std::vector<std::uint8_t>& data) {
    FileOperations system;
    return writeFileSafely(path, data, system);
}

} // namespace scandeck
