/*
 * Implements HelperSystem mostly by forwarding to free functions for rights, ports and channel
 * checks; opening a sysfs file is the one step done here.
 */
#include "LiveSystem.h"

#include "ChannelPorts.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace scandeck {
namespace {

constexpr char kSysfsRoot[] = "/sys";

} // namespace

LiveSystem::LiveSystem() : m_sysfs(kSysfsRoot) {}

Status LiveSystem::lowerRights() {
    // The qualified name picks the free function; unqualified, the member would call itself.
    return scandeck::lowerRights();
}

Status LiveSystem::raiseOnly(Right right) {
    return scandeck::raiseOnly(right);
}

Status LiveSystem::takePorts(std::uint16_t first) {
    return takeChannelPorts(first);
}

Result<FileDescriptor> LiveSystem::openSysfsReadOnly(const std::string& path) {
    const std::string full = std::string(kSysfsRoot) + "/" + path;
    // O_NOFOLLOW refuses a symbolic link as the last path component; links in earlier folders are
    // still followed.
    const int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        const int error = errno;
        return failure(full + ": " + std::strerror(error), error);
    }
    return FileDescriptor(fd);
}

Status LiveSystem::dropAllRights() {
    return scandeck::dropAllRights();
}

Result<AtaChannel> LiveSystem::checkChannel(const std::string& id) {
    return checkChannelFree(m_sysfs, id);
}

} // namespace scandeck
