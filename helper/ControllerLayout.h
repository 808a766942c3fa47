#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scandeck {

/// Where one channel's registers sit in a controller's BARs: the command block at the start of
/// `commandBar`, the control port at (start of `controlBar` + `controlBase`) with bit 1 set.
struct ChannelSlot {
    unsigned number = 0;
    int commandBar = 0;
    int controlBar = 1;
    std::uint64_t controlBase = 0;
};

/// The channels a storage controller can have, or why it has none that can be read.
struct ControllerLayout {
    /// The channels, in order; empty when the controller is unsupported.
    std::vector<ChannelSlot> slots;
    /// Why the controller has no readable channel; empty when it has slots.
    std::string unsupportedReason;
};

/// Whether a function of `classCode` may be a controller of interest, so that its
/// configuration space is worth reading.
bool mayBeAtaController(std::uint32_t classCode);

/// The layout of a function of `classCode` made by `vendor`:`device`, or nothing when the
/// function is of no interest here (no storage controller that an ATA drive is attached to).
std::optional<ControllerLayout> controllerLayout(std::uint32_t classCode, std::uint16_t vendor,
                                                 std::uint16_t device);

} // namespace scandeck
