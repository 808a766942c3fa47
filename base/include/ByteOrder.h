#pragma once

#include <cstddef>
#include <cstdint>

namespace scandeck {

/// Little-endian 16-bit word at `offset` bytes into `bytes`; the caller checks the bounds.
inline std::uint16_t readLe16(const std::uint8_t* bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

/// Little-endian 32-bit value at `offset` bytes into `bytes`; the caller checks the bounds.
inline std::uint32_t readLe32(const std::uint8_t* bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(readLe16(bytes, offset)) |
           (static_cast<std::uint32_t>(readLe16(bytes, offset + 2)) << 16);
}

/// Stores `value` little-endian at `offset` bytes into `bytes`; the caller checks the bounds.
inline void writeLe16(std::uint8_t* bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFFu);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

} // namespace scandeck
