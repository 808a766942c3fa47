/*
 * A port reader without port access: reads always give 0, and the reason passed at construction is
 * reported only between OpenDriver and CloseDriver.
 */
#include "UnavailablePortReader.h"

#include <utility>

namespace scandeck {

std::string windowsPortAccessReason() {
    return "Windows lets a program read I/O ports only through a kernel driver, and ScanDeck "
           "ships none";
}

UnavailablePortReader::UnavailablePortReader(std::string reason) : m_reason(std::move(reason)) {}

bool UnavailablePortReader::OpenDriver() {
    // Set even though opening fails, since accessStatus needs it to report Off instead of Closed.
    m_opened = true;
    return false;
}

void UnavailablePortReader::CloseDriver() {
    m_opened = false;
}

std::uint8_t UnavailablePortReader::ReadByte(std::uint16_t) {
    return 0;
}

std::uint16_t UnavailablePortReader::ReadWord(std::uint16_t) {
    return 0;
}

PortAccessStatus UnavailablePortReader::accessStatus() const {
    if (!m_opened) {
        // The defaults mean Closed with an empty reason.
        return {};
    }
    return {PortAccessState::Off, AccessOffCause::Unsupported, m_reason};
}

} // namespace scandeck
