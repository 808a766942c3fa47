#pragma once

#include "PortReader.h"

#include <string>

namespace scandeck {

/// Why a Windows build reads no ports, as one sentence that points to the README.
std::string windowsPortAccessReason();

/// The port reader of a system without the port helper: access is off from the first open on,
/// with a fixed reason, and every read gives 0. It never touches a port.
class UnavailablePortReader : public PortReader {
public:
    /// A reader whose access is off for `reason` (one line).
    explicit UnavailablePortReader(std::string reason);

    bool OpenDriver() override;
    void CloseDriver() override;
    std::uint8_t ReadByte(std::uint16_t port) override;
    std::uint16_t ReadWord(std::uint16_t port) override;
    PortAccessStatus accessStatus() const override;

private:
    std::string m_reason;
    bool m_opened = false;
};

} // namespace scandeck
