#include "PortProtocol.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <unistd.h>

namespace scandeck {
namespace {

// Reads until `size` bytes have come or the input ends; returns how many came.
std::size_t readUpTo(int fd, std::uint8_t* buffer, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, buffer + got, size - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    return got;
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
}

// The requests of one poll follow each other within microseconds; looking for the next one for
// a moment before going to sleep saves a wake-up per request. Between polls this costs the
// helper 50 us of a core.
void watchBriefly(int fd) {
    const auto stopLooking = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
    pollfd input{fd, POLLIN, 0};
    while (::poll(&input, 1, 0) == 0 && std::chrono::steady_clock::now() < stopLooking) {
    }
}

} // namespace

ServeEnd servePortRequests(int inFd, int outFd, PortSource& source) {
    using namespace portprotocol;
    for (;;) {
        watchBriefly(inFd);
        std::uint8_t request[kRequestSize];
        if (readUpTo(inFd, request, kRequestSize) != kRequestSize) {
            return ServeEnd::EndOfInput;
        }
        const char kind = static_cast<char>(request[0]);
        const std::uint8_t offset = request[1];
        std::uint8_t answer[2];
        std::size_t answerSize = 0;
        if (kind == kReadByte && offset <= kLastOffset) {
            answer[0] = source.readByte(offset);
            answerSize = 1;
        } else if (kind == kReadWord && offset == 0) {
            const std::uint16_t word = source.readWord(offset);
            answer[0] = static_cast<std::uint8_t>(word & 0xFFu);
            answer[1] = static_cast<std::uint8_t>(word >> 8);
            answerSize = 2;
        } else {
            return ServeEnd::BadRequest;
        }
        if (!writeAll(outFd, answer, answerSize)) {
            return ServeEnd::OutputFailed;
        }
    }
}

} // namespace scandeck
