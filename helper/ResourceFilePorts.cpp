/*
 * Locates, checks and reads the sysfs resource file behind a channel's command block.
 * commandResourcePath builds the path, checkCommandResource tests an opened descriptor, and
 * ResourceFilePortSource reads registers through such a descriptor. A failed pread also yields the
 * value 0, so lastRead is what tells it from a register that holds 0.
 */
#include "ResourceFilePorts.h"

#include "ChannelId.h"
#include "PciFunctionFiles.h"
#include "TaskFile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace scandeck {
namespace {

// PciBars has six entries, so valid BAR numbers are 0 to 5.
constexpr int kBarCount = static_cast<int>(std::tuple_size_v<PciBars>);

} // namespace

Result<std::string> commandResourcePath(const AtaChannel& channel) {
    // Anything but an address could walk out of the device's folder.
    if (!isPciAddress(channel.pciAddress)) {
        return failure("channel " + channel.id + " has no PCI address to find its resource file");
    }
    if (channel.commandBar < 0 || channel.commandBar >= kBarCount) {
        return failure("channel " + channel.id + " names no BAR for its command block");
    }
    return std::string(kPciDevicesFolder) + "/" + channel.pciAddress + "/resource" +
           std::to_string(channel.commandBar);
}

Status checkCommandResource(int fd, const AtaChannel& channel) {
    struct stat file {};
    if (::fstat(fd, &file) != 0) {
        return failure("cannot look at the resource file of channel " + channel.id + ": " +
                       std::strerror(errno));
    }
    const auto size = static_cast<std::uint64_t>(file.st_size);
    // The first size test keeps the unsigned subtraction from wrapping: with size 8 and offset 16
    // the file is refused before 8 - 16 could turn into a huge number.
    if (!S_ISREG(file.st_mode) || size < channel.commandOffset ||
        size - channel.commandOffset < static_cast<std::uint64_t>(taskfile::kRegisterCount)) {
        return failure("the resource file of channel " + channel.id +
                       " does not hold its command block");
    }
    return {};
}

ResourceFilePortSource::ResourceFilePortSource(int fd, std::uint64_t commandOffset)
    : m_fd(fd), m_commandOffset(commandOffset) {}

bool ResourceFilePortSource::readAt(std::uint8_t offset, void* into, std::size_t size) {
    const auto at = static_cast<off_t>(m_commandOffset + offset);
    ssize_t got;
    // A signal can interrupt the call before it transfers anything; pread takes its offset as an
    // argument, so the retry asks for the same register.
    do {
        got = ::pread(m_fd, into, size, at);
    } while (got < 0 && errno == EINTR);
    // Each pread's outcome replaces the last one, so a success clears an earlier failure.
    if (got == static_cast<ssize_t>(size)) {
        m_lastRead = {};
        return true;
    }
    if (got < 0) {
        const int error = errno;
        m_lastRead = failure(std::string("cannot read a register through the resource file: ") +
                                 std::strerror(error),
                             error);
    } else {
        m_lastRead = failure("the resource file gave a register short");
    }
    return false;
}

std::uint8_t ResourceFilePortSource::readByte(std::uint8_t offset) {
    std::uint8_t value = 0;
    // An offset outside the block is answered without touching the file or m_lastRead.
    if (offset >= taskfile::kRegisterCount) {
        return 0;
    }
    return readAt(offset, &value, sizeof value) ? value : 0;
}

std::uint16_t ResourceFilePortSource::readWord(std::uint8_t offset) {
    if (offset != taskfile::kData) {
        return 0;
    }
    // The kernel stores the word that inw gave in the machine's own byte order.
    std::uint16_t value = 0;
    // A short read may have filled half of value, so anything but a full word gives 0.
    return readAt(offset, &value, sizeof value) ? value : 0;
}

} // namespace scandeck
