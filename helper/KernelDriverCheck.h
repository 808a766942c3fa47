#pragma once

#include <optional>
#include <string>

namespace scandeck {

/// Why the port helper must keep away from the channel whose command block is 0x170, or
/// nothing when it is free: checkChannelFree on the sysfs tree at `sysfsRoot` ("/sys"), for a
/// start-up that knows no other channel.
std::optional<std::string> secondaryChannelRefusal(const std::string& sysfsRoot);

} // namespace scandeck
