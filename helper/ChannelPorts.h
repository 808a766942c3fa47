#pragma once

#include "PortSource.h"

#include <string>

namespace scandeck {

/// Asks the kernel for read access to ports 0x170-0x177 and no others. Empty on success,
/// otherwise the reason.
std::string openSecondaryChannelPorts();

/// Reads the secondary channel's registers straight from the ports; needs
/// openSecondaryChannelPorts first. It has no way to write a port.
class ChannelPortSource : public PortSource {
public:
    std::uint8_t readByte(std::uint8_t offset) override;
    std::uint16_t readWord(std::uint8_t offset) override;
};

} // namespace scandeck
