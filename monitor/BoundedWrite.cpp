#include "BoundedWrite.h"

#include <cerrno>

namespace scandeck {

bool writeAll(int fd, const std::uint8_t* data, std::size_t size, const OutputCalls& calls) {
    std::size_t done = 0;
    while (done < size) {
        // A peer that keeps requests coming but reads no answers fills the socket; waiting for
        // room without a bound would hang the writer with it.
        pollfd room{fd, POLLOUT, 0};
        const int ready = calls.poll(&room, 1, kWriteWaitMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0 || (room.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            return false;
        }
        const ssize_t n = calls.write(fd, data + done, size - done);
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
