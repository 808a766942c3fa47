/*
 * Reads a channel's command block with port instructions. takeChannelPorts must succeed first, in
 * the same thread, because ioperm grants access per thread and a read without it faults.
 */
#include "ChannelPorts.h"

#include "TaskFile.h"

#include <cerrno>
#include <cstring>
#include <sys/io.h>

// The only file of the project that reads I/O ports with its own instructions.

namespace scandeck {
namespace {

constexpr unsigned kPortCount = taskfile::kRegisterCount;

Failure refusal(int error) {
    return failure(std::string("ioperm: ") + std::strerror(error), error);
}

} // namespace

Status takeChannelPorts(std::uint16_t first) {
    // The highest block accepted starts at 0xfff8.
    if (first + kPortCount > 0x10000u) {
        return refusal(EINVAL);
    }
    if (::ioperm(first, kPortCount, 1) != 0) {
        return refusal(errno);
    }
    return {};
}

std::uint8_t ChannelPortSource::readByte(std::uint8_t offset) {
    if (offset >= kPortCount) {
        return 0;
    }
    return ::inb(static_cast<unsigned short>(m_first + offset));
}

std::uint16_t ChannelPortSource::readWord(std::uint8_t offset) {
    // Only the data register is read as a word; another offset gives 0 and touches no port.
    if (offset != taskfile::kData) {
        return 0;
    }
    return ::inw(m_first);
}

} // namespace scandeck
