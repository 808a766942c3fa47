#pragma once

#include <array>
#include <cstdint>

namespace scandeck {

/// ATA task-file (command block) registers, as offsets from the channel's base port.
namespace taskfile {

/// Base port of the secondary IDE channel.
inline constexpr std::int32_t kSecondaryBase = 0x170;
/// Number of registers (and ports) in the command block.
inline constexpr int kRegisterCount = 8;

inline constexpr std::uint16_t kData = 0;         ///< 16-bit data register
inline constexpr std::uint16_t kError = 1;        ///< error register
inline constexpr std::uint16_t kSectorCount = 2;  ///< sector count: the self-scan step
inline constexpr std::uint16_t kSectorNumber = 3; ///< sector number
inline constexpr std::uint16_t kCylinderLow = 4;  ///< cylinder low
inline constexpr std::uint16_t kCylinderHigh = 5; ///< cylinder high
inline constexpr std::uint16_t kDriveHead = 6;    ///< drive/head
inline constexpr std::uint16_t kStatus = 7;       ///< status

/// Port of the register at `offset` on the channel at `basePort`.
constexpr std::uint16_t portOf(std::int32_t basePort, std::uint16_t offset) {
    return static_cast<std::uint16_t>(basePort + offset);
}

} // namespace taskfile

/// The eight task-file registers at one poll, indexed by register offset (Data is 16 bits, the
/// others are bytes).
using RegisterRow = std::array<std::uint16_t, taskfile::kRegisterCount>;

} // namespace scandeck
