#pragma once

#include "PortSource.h"
#include "Result.h"

#include <cstdint>

namespace scandeck {

/// Asks the kernel for read access to the eight ports of the command block at `first` and no
/// others; a refusal says "ioperm: " and why, and keeps its errno.
Status takeChannelPorts(std::uint16_t first);

/// Reads a channel's registers straight from the ports; needs takeChannelPorts first. It has no
/// way to write a port.
class ChannelPortSource : public PortSource {
public:
    /// Reads the command block at `first`.
    explicit ChannelPortSource(std::uint16_t first) : m_first(first) {}

    std::uint8_t readByte(std::uint8_t offset) override;
    std::uint16_t readWord(std::uint8_t offset) override;

private:
    std::uint16_t m_first;
};

} // namespace scandeck
