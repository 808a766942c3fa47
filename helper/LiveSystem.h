#pragma once

#include "ChannelAccess.h"
#include "SysfsAccess.h"

namespace scandeck {

/// The helper's rights, this machine's ports and its sysfs under "/sys".
class LiveSystem final : public HelperSystem {
public:
    LiveSystem();

    Status lowerRights() override;
    Status raiseOnly(Right right) override;
    Status takePorts(std::uint16_t first) override;
    Result<FileDescriptor> openSysfsReadOnly(const std::string& path) override;
    Status dropAllRights() override;
    Result<AtaChannel> checkChannel(const std::string& id) override;

    /// The sysfs tree that the checks read.
    const SysfsAccess& sysfs() const { return m_sysfs; }

private:
    SysfsTree m_sysfs;
};

} // namespace scandeck
