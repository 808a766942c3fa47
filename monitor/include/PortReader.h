#pragma once

#include "PortAccess.h"

#include <cstdint>

namespace scandeck {

/// Read-only access to I/O ports, in the shape the monitor expects of the port-I/O component.
/// A read never throws and never blocks for long; without access every read gives 0.
class PortReader {
public:
    virtual ~PortReader() = default;
    /// Starts access; the result is informational only.
    virtual bool OpenDriver() = 0;
    /// Ends access; later reads give 0.
    virtual void CloseDriver() = 0;
    /// The byte at `port`, or 0 without access or when the request fails.
    virtual std::uint8_t ReadByte(std::uint16_t port) = 0;
    /// The 16-bit word at `port`, or 0 without access or when the request fails.
    virtual std::uint16_t ReadWord(std::uint16_t port) = 0;
    /// Whether reads are answered, and why not while access is off.
    virtual PortAccessStatus accessStatus() const = 0;
};

} // namespace scandeck
