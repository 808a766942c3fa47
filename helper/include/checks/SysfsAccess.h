#pragma once

#include "Result.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace scandeck {

/// Read-only access to a sysfs tree. Paths are relative to the tree's root, as in
/// "bus/pci/devices/0000:00:01.1/class". Every error other than a missing entry where the
/// operation allows one is a Failure naming the path, so that callers can fail closed.
class SysfsAccess {
public:
    virtual ~SysfsAccess() = default;

    /// Up to `maxBytes` from the start of the file at `path`; fewer only when the file ends first.
    virtual Result<std::string> readFile(const std::string& path, std::size_t maxBytes) const = 0;
    /// The names in the folder at `path`, without "." and "..", in no particular order.
    virtual Result<std::vector<std::string>> listFolder(const std::string& path) const = 0;
    /// The target of the symbolic link at `path`, or nothing when there is no entry there.
    virtual Result<std::optional<std::string>> readLink(const std::string& path) const = 0;
    /// Whether there is an entry at `path` (a missing one is the only "no").
    virtual Result<bool> exists(const std::string& path) const = 0;
    /// `path` as messages name it: "/sys/bus/pci/devices/0000:00:01.1/class".
    virtual std::string fullPath(const std::string& path) const = 0;
};

/// The sysfs tree mounted at a folder: "/sys", or a made-up tree in tests.
class SysfsTree final : public SysfsAccess {
public:
    /// The tree under `root`.
    explicit SysfsTree(std::string root);

    Result<std::string> readFile(const std::string& path, std::size_t maxBytes) const override;
    Result<std::vector<std::string>> listFolder(const std::string& path) const override;
    Result<std::optional<std::string>> readLink(const std::string& path) const override;
    Result<bool> exists(const std::string& path) const override;
    std::string fullPath(const std::string& path) const override;

private:
    std::string m_root;
};

} // namespace scandeck
