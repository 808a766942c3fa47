#pragma once

#include "ChannelDiscovery.h"
#include "PortSource.h"
#include "Result.h"

#include <cstdint>
#include <string>

namespace scandeck {

/// The sysfs resource file of the channel's command BAR, relative to the sysfs root:
/// "bus/pci/devices/0000:00:01.1/resource2". A failure when the channel names no such BAR or
/// its address is not a PCI address.
Result<std::string> commandResourcePath(const AtaChannel& channel);

/// Whether `fd` is a regular file that reaches past the channel's whole command block, as the
/// resource file of its command BAR does.
Status checkCommandResource(int fd, const AtaChannel& channel);

/// Reads a channel's registers through the read-only descriptor of its command BAR's resource
/// file: each read is one pread, of 1 byte for a register and 2 for Data, at the register's
/// offset, which the kernel turns into one port read bounded to the BAR. It cannot write.
class ResourceFilePortSource : public PortSource {
public:
    /// Reads through `fd` (not owned), whose offset `commandOffset` is the command block.
    ResourceFilePortSource(int fd, std::uint64_t commandOffset);

    std::uint8_t readByte(std::uint8_t offset) override;
    std::uint16_t readWord(std::uint8_t offset) override;
    Status lastRead() const override { return m_lastRead; }

private:
    bool readAt(std::uint8_t offset, void* into, std::size_t size);

    int m_fd;
    std::uint64_t m_commandOffset;
    Status m_lastRead;
};

} // namespace scandeck
