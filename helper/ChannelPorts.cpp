#include "ChannelPorts.h"

#include "TaskFile.h"

#include <cerrno>
#include <cstring>
#include <sys/io.h>

// The only file of the project that touches I/O ports.

namespace scandeck {
namespace {

constexpr unsigned long kFirstPort = taskfile::kSecondaryBase;
constexpr unsigned long kPortCount = taskfile::kRegisterCount;

} // namespace

std::string openSecondaryChannelPorts() {
    if (::ioperm(kFirstPort, kPortCount, 1) != 0) {
        return std::strerror(errno);
    }
    return {};
}

std::uint8_t ChannelPortSource::readByte(std::uint8_t offset) {
    if (offset >= kPortCount) {
        return 0;
    }
    return ::inb(static_cast<unsigned short>(kFirstPort + offset));
}

std::uint16_t ChannelPortSource::readWord(std::uint8_t offset) {
    if (offset != taskfile::kData) {
        return 0;
    }
    return ::inw(static_cast<unsigned short>(kFirstPort));
}

} // namespace scandeck
