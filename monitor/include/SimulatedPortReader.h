#pragma once

#include "PortReader.h"
#include "SimulatedDrive.h"
#include "TaskFile.h"

#include <optional>
#include <vector>

namespace scandeck {

/// Port reader over a simulated drive in the editor's own process, for practice and where no
/// port helper exists. Its registers are read as ports 0x170-0x177, as the helper's client
/// reads the channel it serves. Each OpenDriver starts the drive anew at its first poll; access
/// is on from OpenDriver to CloseDriver, and every read gives 0 outside that time.
class SimulatedPortReader : public PortReader {
public:
    /// A reader whose drive replays `polls`, which must not be empty.
    explicit SimulatedPortReader(std::vector<RegisterRow> polls);

    bool OpenDriver() override;
    void CloseDriver() override;
    std::uint8_t ReadByte(std::uint16_t port) override;
    /// The Data word at 0x170; 0 at any other port.
    std::uint16_t ReadWord(std::uint16_t port) override;
    PortAccessStatus accessStatus() const override;

private:
    std::vector<RegisterRow> m_polls;
    std::optional<SimulatedDrive> m_drive;
};

} // namespace scandeck
