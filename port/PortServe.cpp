#include "PortServe.h"

#include "ByteOrder.h"

#include <algorithm>
#include <cerrno>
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

// The requests of one poll follow each other within microseconds; looking for the next one for
// a moment before going to sleep saves a wake-up per request. Between polls this costs the
// helper 50 us of a core.
// True when something came in that time.
bool watchBriefly(int fd) {
    const auto stopLooking = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
    pollfd input{fd, POLLIN, 0};
    int ready;
    while ((ready = ::poll(&input, 1, 0)) == 0 && std::chrono::steady_clock::now() < stopLooking) {
    }
    return ready != 0;
}

// One check; its start is its time, since what it saw may have changed while it ran.
Status checkNow(ChannelRecheck& recheck) {
    const auto start = recheck.now();
    if (Status checked = recheck.check(); !checked) {
        return checked;
    }
    if (recheck.now() - start >= recheck.maxAge) {
        return failure("checking the channel took longer than the helper may serve on one check");
    }
    if (recheck.passed) {
        if (Status armed = recheck.passed(start); !armed) {
            return armed;
        }
    }
    recheck.lastCheck = start;
    return {};
}

// Makes sure that the last completed check is recent enough for a register read.
Status freshCheck(ChannelRecheck& recheck) {
    if (!recheck.check || recheck.now() - recheck.lastCheck < recheck.maxAge) {
        return {};
    }
    return checkNow(recheck);
}

// Waits until a request (or the end of the input) is there, checking again each time the last
// check grows `refreshAge` old meanwhile.
Status awaitRequest(int fd, ChannelRecheck& recheck) {
    if (watchBriefly(fd)) {
        return {};
    }
    for (;;) {
        int timeoutMs = -1;
        if (recheck.check) {
            const auto due = recheck.lastCheck + recheck.refreshAge - recheck.now();
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(due).count();
            timeoutMs = static_cast<int>(std::clamp<long long>(ms, 0, 60000));
        }
        pollfd input{fd, POLLIN, 0};
        const int ready = ::poll(&input, 1, timeoutMs);
        if (ready > 0 || (ready < 0 && errno != EINTR)) {
            return {}; // the read tells a request from the end of the input
        }
        if (ready == 0 && recheck.now() - recheck.lastCheck >= recheck.refreshAge) {
            if (Status checked = checkNow(recheck); !checked) {
                return checked;
            }
        }
    }
}

} // namespace

ServeOutcome servePortRequests(int inFd, int outFd, PortSource& source, ChannelRecheck& recheck,
                               const OutputCalls& calls) {
    using namespace portprotocol;
    if (recheck.check && recheck.passed) {
        if (Status armed = recheck.passed(recheck.lastCheck); !armed) {
            return {ServeEnd::ChannelLost, armed.error()};
        }
    }
    for (;;) {
        if (const Status waited = awaitRequest(inFd, recheck); !waited) {
            return {ServeEnd::ChannelLost, waited.error()};
        }
        std::uint8_t request[kRequestSize];
        if (readUpTo(inFd, request, kRequestSize) != kRequestSize) {
            return {ServeEnd::EndOfInput, {}};
        }
        const char kind = static_cast<char>(request[0]);
        const std::uint8_t offset = request[1];
        const bool byteRequest = kind == kReadByte && offset <= kLastOffset;
        const bool wordRequest = kind == kReadWord && offset == 0;
        if (!byteRequest && !wordRequest) {
            return {ServeEnd::BadRequest, {}};
        }
        if (const Status fresh = freshCheck(recheck); !fresh) {
            return {ServeEnd::ChannelLost, fresh.error()};
        }
        std::uint8_t answer[2];
        std::size_t answerSize = 0;
        if (byteRequest) {
            answer[0] = source.readByte(offset);
            answerSize = 1;
        } else {
            writeLe16(answer, 0, source.readWord(offset));
            answerSize = 2;
        }
        if (const Status read = source.lastRead(); !read) {
            return {ServeEnd::ReadFailed, read.error()};
        }
        if (!writeAll(outFd, answer, answerSize, calls)) {
            return {ServeEnd::OutputFailed, {}};
        }
    }
}

ServeEnd servePortRequests(int inFd, int outFd, PortSource& source) {
    ChannelRecheck never;
    return servePortRequests(inFd, outFd, source, never).end;
}

} // namespace scandeck
