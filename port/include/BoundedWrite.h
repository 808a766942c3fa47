#pragma once

#include <cstddef>
#include <cstdint>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace scandeck {

/// The system calls through which bytes go out; tests replace them to play a peer that stops
/// reading or a descriptor that takes nothing.
struct OutputCalls {
    ssize_t (*send)(int fd, const void* data, std::size_t size, int flags) = ::send;
    ssize_t (*write)(int fd, const void* data, std::size_t size) = ::write;
    int (*poll)(pollfd* fds, nfds_t count, int timeoutMs) = ::poll;
};

/// Writes all `size` bytes to `fd`, a socket or a pipe. False as soon as a write fails, takes
/// nothing, or the peer has not made room within portprotocol::kWriteWait; it never blocks for
/// longer than that per write. A closed peer is a failure, never a SIGPIPE on a socket.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size, const OutputCalls& calls = {});

} // namespace scandeck
