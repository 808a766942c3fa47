#pragma once

#include <cstdint>

namespace scandeck {

/// BSY, bit 7 of the status byte: the drive is busy and its other status bits mean nothing.
inline constexpr std::uint8_t kStatusBusy = 0x80;
/// The status byte of a drive running its self-scan.
inline constexpr std::uint8_t kStatusRunning = 0x10;
/// The exact status byte of a ready drive (the one that plays the end sound).
inline constexpr std::uint8_t kStatusReady = 0x50;
/// The bits that tell a ready drive: all but BSY and ERR.
inline constexpr std::uint8_t kReadyMask = 0x7E;

/// Whether a status byte means ready: masked with 0x7E it is 0x50 (0x50, 0x51, 0xD0, 0xD1).
constexpr bool isReadyStatus(std::uint8_t status) {
    return (status & kReadyMask) == kStatusReady;
}

static_assert(isReadyStatus(0xD1) && !isReadyStatus(kStatusRunning) && !isReadyStatus(0x58));

} // namespace scandeck
