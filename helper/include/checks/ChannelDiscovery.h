#pragma once

#include "Result.h"
#include "SysfsAccess.h"

#include <cstdint>
#include <string>
#include <vector>

namespace scandeck {

/// Whether a channel may be read, and if not, what keeps it.
enum class ChannelState { Free, Driven, Off, Unsupported };

/// One ATA channel with an I/O-port task file, as sysfs describes it.
struct AtaChannel {
    /// "0000:00:01.1/1": the PCI address, '/', the channel number.
    std::string id;
    /// "0000:00:01.1".
    std::string pciAddress;
    /// 0 primary, 1 secondary (2 and up for chips with more).
    unsigned number = 0;
    /// First port of the command block (0x170).
    std::uint16_t command = 0;
    /// The device-control / alternate-status port (0x376).
    std::uint16_t control = 0;
    /// BAR index that holds the command block (for the resourceN files), -1 when none.
    int commandBar = -1;
    /// Offset of the command block inside that BAR.
    std::uint64_t commandOffset = 0;
    /// BAR index that holds the control port, -1 when none.
    int controlBar = -1;
    /// Offset of the control port inside that BAR.
    std::uint64_t controlOffset = 0;
    /// Free, or what keeps the channel.
    ChannelState state = ChannelState::Unsupported;
    /// The driver's name for Driven, why for Unsupported and Off; empty for Free.
    std::string detail;
};

/// Every channel found in `sysfs`, with unusable storage controllers as Unsupported entries;
/// any read error or unparsable content is a Failure (fail closed).
Result<std::vector<AtaChannel>> discoverChannels(const SysfsAccess& sysfs);

/// The channel `id` (empty: the one whose command block is 0x170) when it is free to read;
/// otherwise, and on any error while deciding, a Failure whose message is the refusal reason.
/// With an id it reads that function's files only (and, for a legacy address, whether a driver
/// of the legacy ports such as pata_legacy is there), so checks that repeat should pass the id
/// that the first one found.
Result<AtaChannel> checkChannelFree(const SysfsAccess& sysfs, const std::string& id);

/// One `--list` line: "ID COMMAND CONTROL STATE [DETAIL...]", e.g.
/// "0000:00:01.1/1 0x170 0x376 free".
std::string channelListLine(const AtaChannel& channel);

/// The state's word in a `--list` line: "free", "driven", "off" or "unsupported".
std::string channelStateName(ChannelState state);

} // namespace scandeck
