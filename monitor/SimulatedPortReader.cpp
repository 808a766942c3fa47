/*
 * Serves port reads from an in-process drive that exists only between OpenDriver and CloseDriver.
 * Both reads check for the drive first, then the port, and give 0 if either check fails. The
 * reader keeps its own polls, so each open can build the drive again from the first one.
 */
#include "SimulatedPortReader.h"

#include <stdexcept>
#include <utility>

namespace scandeck {
namespace {

bool inChannel(std::uint16_t port) {
    return port >= taskfile::kSecondaryBase &&
           port < taskfile::kSecondaryBase + taskfile::kRegisterCount;
}

// Only for ports that inChannel accepts: 0x176 gives offset 6.
std::uint8_t offsetOf(std::uint16_t port) {
    return static_cast<std::uint8_t>(port - taskfile::kSecondaryBase);
}

} // namespace

SimulatedPortReader::SimulatedPortReader(std::vector<RegisterRow> polls)
    : m_polls(std::move(polls)) {
    if (m_polls.empty()) {
        throw std::invalid_argument("a simulated drive needs at least one poll");
    }
}

bool SimulatedPortReader::OpenDriver() {
    m_drive.emplace(m_polls);
    return true;
}

void SimulatedPortReader::CloseDriver() {
    m_drive.reset();
}

std::uint8_t SimulatedPortReader::ReadByte(std::uint16_t port) {
    return m_drive && inChannel(port) ? m_drive->readByte(offsetOf(port)) : 0;
}

std::uint16_t SimulatedPortReader::ReadWord(std::uint16_t port) {
    return m_drive && port == taskfile::kSecondaryBase ? m_drive->readWord(taskfile::kData) : 0;
}

PortAccessStatus SimulatedPortReader::accessStatus() const {
    return {m_drive ? PortAccessState::On : PortAccessState::Closed, AccessOffCause::Broken, {}};
}

} // namespace scandeck
