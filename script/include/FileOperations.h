#pragma once

#include "ModuleFile.h"

#include <cstddef>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>

namespace scandeck {

/// The system calls that a safe write makes, so a test can make one of them fail. Each returns
/// what the system call returns and leaves its reason in errno.
class FileOperations {
public:
    virtual ~FileOperations() = default;
    /// mkstemp(3): creates and opens a unique file from `pathTemplate` ("...XXXXXX").
    virtual int makeTemporary(std::string& pathTemplate);
    /// open(2) of an existing file for reading and writing, without creating or truncating it.
    virtual int openExisting(const std::string& path);
    /// stat(2).
    virtual int statPath(const std::string& path, struct stat& info);
    /// fstat(2).
    virtual int statOpenFile(int fd, struct stat& info);
    /// statfs(2).
    virtual int statFileSystem(const std::string& path, struct statfs& info);
    /// fstatfs(2).
    virtual int statOpenFileSystem(int fd, struct statfs& info);
    /// lstat(2).
    virtual int statLink(const std::string& path, struct stat& info);
    /// readlink(2): the target of the link at `path`, into `target`; 0 or -1.
    virtual int readLink(const std::string& path, std::string& target);
    /// getcwd(3): the working folder, into `folder`; 0 or -1.
    virtual int currentFolder(std::string& folder);
    /// geteuid(2): the user whose files a save may follow links of.
    virtual uid_t userId();
    /// pread(2).
    virtual ssize_t readAt(int fd, void* buffer, std::size_t count, off_t offset);
    /// pwrite(2).
    virtual ssize_t writeAt(int fd, const void* buffer, std::size_t count, off_t offset);
    /// ftruncate(2).
    virtual int truncate(int fd, off_t length);
    /// fchmod(2).
    virtual int changeMode(int fd, mode_t mode);
    /// fsync(2).
    virtual int sync(int fd);
    /// close(2).
    virtual int closeFile(int fd);
    /// rename(2).
    virtual int renameFile(const std::string& from, const std::string& to);
    /// unlink(2).
    virtual int removeFile(const std::string& path);
    /// The process's file mode creation mask.
    virtual mode_t creationMask();
};

/// writeFileSafely through `ops`.
Status writeFileSafely(const std::string& path, const std::vector<std::uint8_t>& data,
                       FileOperations& ops);

} // namespace scandeck
