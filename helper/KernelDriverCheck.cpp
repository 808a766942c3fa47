/*
 * Runs checkChannelFree on the given sysfs tree and hands back its error as the refusal, or
 * nothing on success.
 */
#include "KernelDriverCheck.h"

#include "ChannelDiscovery.h"

namespace scandeck {

std::optional<std::string> secondaryChannelRefusal(const std::string& sysfsRoot) {
    const SysfsTree sysfs(sysfsRoot);
    const auto channel = checkChannelFree(sysfs, "");
    if (!channel) {
        return channel.error();
    }
    return std::nullopt;
}

} // namespace scandeck
