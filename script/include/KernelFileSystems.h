#pragma once

#include <string>
#include <sys/statfs.h>

namespace scandeck {

/// The name ("proc", "sysfs" ...) of the kernel's own file system that `info` describes, whose
/// files are the running system's settings and interfaces; null for one that keeps files.
const char* kernelFileSystemName(const struct statfs& info);

/// Why a file there is refused: "Is on the kernel's proc file system, not a regular file".
std::string kernelFileSystemReason(const char* name);

} // namespace scandeck
