#include "KernelFileSystems.h"

#include <cstdint>
#include <linux/magic.h>

namespace scandeck {
namespace {

// The magic numbers are 32-bit; statfs's f_type is a signed int on 32-bit PCs, where those at
// or above 0x80000000 (securityfs, efivarfs ...) read back negative.
struct KernelFileSystem {
    std::uint32_t magic;
    const char* name;
};

// A write there changes the running system (a write to /proc/self/comm renames the process),
// and what lies there is no file that keeps a module or a record.
constexpr KernelFileSystem kKernelFileSystems[] = {
    {PROC_SUPER_MAGIC, "proc"},     {SYSFS_MAGIC, "sysfs"},           {DEBUGFS_MAGIC, "debugfs"},
    {TRACEFS_MAGIC, "tracefs"},     {SECURITYFS_MAGIC, "securityfs"}, {EFIVARFS_MAGIC, "efivarfs"},
    {CGROUP_SUPER_MAGIC, "cgroup"}, {CGROUP2_SUPER_MAGIC, "cgroup2"}, {BPF_FS_MAGIC, "bpf"},
};

} // namespace

const char* kernelFileSystemName(const struct statfs& info) {
    for (const KernelFileSystem& fs : kKernelFileSystems) {
        if (static_cast<std::uint32_t>(info.f_type) == fs.magic) {
            return fs.name;
        }
    }
    return nullptr;
}

std::string kernelFileSystemReason(const char* name) {
    return std::string("Is on the kernel's ") + name + " file system, not a regular file";
}

} // namespace scandeck
