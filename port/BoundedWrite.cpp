#include "BoundedWrite.h"

#include "PortProtocol.h"

#include <cerrno>

namespace scandeck {
namespace {

constexpr int kDontWait = MSG_DONTWAIT | MSG_NOSIGNAL;

// Whether the peer makes room within the bound. A peer that keeps requests coming but reads no
// answers fills the socket; waiting for room without a bound would hang the writer with it.
bool roomSoon(int fd, const OutputCalls& calls) {
    for (;;) {
        pollfd room{fd, POLLOUT, 0};
        const int ready = calls.poll(&room, 1, static_cast<int>(portprotocol::kWriteWait.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        return ready > 0 && (room.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
    }
}

} // namespace

bool writeAll(int fd, const std::uint8_t* data, std::size_t size, const OutputCalls& calls) {
    std::size_t done = 0;
    bool socket = true;
    while (done < size) {
        // On a socket a write that would block says so at once; a pipe is asked for room first.
        ssize_t n;
        if (socket) {
            n = calls.send(fd, data + done, size - done, kDontWait);
            if (n < 0 && errno == ENOTSOCK) {
                socket = false;
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!roomSoon(fd, calls)) {
                    return false;
                }
                continue;
            }
        } else {
            if (!roomSoon(fd, calls)) {
                return false;
            }
            n = calls.write(fd, data + done, size - done);
        }
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n == 0 || errno != EINTR) {
            // A write that takes nothing will take nothing the next time either.
            return false;
        }
    }
    return true;
}

} // namespace scandeck
