#pragma once

#include <optional>
#include <string>

namespace scandeck {

/// Why the port helper must keep away from the secondary channel, or nothing when no kernel
/// driver drives it. Looks at the PCI devices under `sysfsRoot` (normally "/sys"): an IDE
/// controller (class 0x0101xx) whose secondary channel is in compatibility mode (programming
/// interface bit 2 clear) and that has a driver bound owns ports 0x170-0x177. A tree that
/// cannot be read is a reason too, since then nobody can tell.
std::optional<std::string> secondaryChannelRefusal(const std::string& sysfsRoot);

} // namespace scandeck
