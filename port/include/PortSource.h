#pragma once

#include "Result.h"

#include <cstdint>

namespace scandeck {

/// Where the port helper's request loop gets register values: real ports, a simulated drive or
/// a test's register file. Offsets are relative to the channel's base port.
class PortSource {
public:
    virtual ~PortSource() = default;
    /// The byte register at `offset` (0-7).
    virtual std::uint8_t readByte(std::uint8_t offset) = 0;
    /// The 16-bit register at `offset`; the loop only asks for the Data register, offset 0.
    virtual std::uint16_t readWord(std::uint8_t offset) = 0;
    /// Whether the last read got the register's value; a failure says why it could not.
    virtual Status lastRead() const { return {}; }
};

} // namespace scandeck
