#pragma once

#include "ChannelDiscovery.h"
#include "FileDescriptor.h"
#include "Privileges.h"
#include "Result.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace scandeck {

/// What the helper's start-up does to its rights and to the machine. The program's own is the
/// real one; tests record the order of the calls.
class HelperSystem {
public:
    virtual ~HelperSystem() = default;
    /// Empties the effective capability set and keeps the permitted one.
    virtual Status lowerRights() = 0;
    /// Makes `right` the only effective capability.
    virtual Status raiseOnly(Right right) = 0;
    /// Read access to the eight ports from `first`; a refusal says "ioperm: " and why, and
    /// keeps its errno.
    virtual Status takePorts(std::uint16_t first) = 0;
    /// A read-only descriptor of the sysfs file at `path` (relative to the sysfs root).
    virtual Result<FileDescriptor> openSysfsReadOnly(const std::string& path) = 0;
    /// Gives up every capability for good and sets no_new_privs.
    virtual Status dropAllRights() = 0;
    /// The channel `id` (empty: the 0x170 one) when it is free, otherwise the refusal reason.
    virtual Result<AtaChannel> checkChannel(const std::string& id) = 0;
};

/// How the registers are read.
enum class PortRoute {
    Ports,        ///< straight from the ports, after ioperm
    ResourceFile, ///< through the command BAR's sysfs resource file, where ioperm is refused
};

/// Access to one channel, with every capability already given up.
struct ChannelAccess {
    AtaChannel channel;                              ///< the channel, as the last check saw it
    PortRoute route = PortRoute::Ports;              ///< how its registers are read
    FileDescriptor resource;                         ///< the resource file for ResourceFile
    std::chrono::steady_clock::time_point checkedAt; ///< when the last check began
};

/// Takes the rights to read channel `id` (empty: the one at 0x170) and nothing more, in the
/// order that keeps them shortest: with no effective right it finds the channel; it raises
/// cap_sys_rawio for ioperm on the channel's eight ports, or, when ioperm is refused with EPERM,
/// cap_dac_read_search to open the command BAR's resource file; it gives up every right and
/// checks the channel again before it answers. A refusal has touched no port.
Result<ChannelAccess> openChannelAccess(HelperSystem& system, const std::string& id);

/// Whether `seen`, the outcome of a later check, is still the channel that `served` was.
Status stillServedChannel(const Result<AtaChannel>& seen, const AtaChannel& served);

} // namespace scandeck
