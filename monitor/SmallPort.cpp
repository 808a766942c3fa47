/*
 * Reads the secondary channel's registers through a helper process, over a socket that carries
 * requests one way and answers the other. OpenDriver starts the helper without waiting for it; the
 * first register read waits for its opening line, and only then are requests sent. Any failure
 * goes through fail, which ends the helper, keeps the cause and reason for accessStatus, and
 * leaves the port failed until OpenDriver or CloseDriver is called. Reads that cannot be served
 * return 0, so a caller needs accessStatus to tell that from a register holding 0.
 */
#include "SmallPort.h"

#include "ByteOrder.h"
#include "HelperProcess.h"
#include "PortProtocol.h"
#include "ProtocolLine.h"
#include "TaskFile.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <utility>

namespace scandeck {
namespace {

using Clock = std::chrono::steady_clock;

using portprotocol::kLongestErrorText;
using portprotocol::kLongestFirstLine;

enum class ReadResult { Complete, Ended, TimedOut, Failed };

// Must be called straight after the failed recv, before another call can change errno. With n at 0
// errno means nothing, so that case is settled first.
ReadResult resultOfFailedRead(ssize_t n) {
    if (n == 0) {
        return ReadResult::Ended;
    }
    return errno == EAGAIN || errno == EWOULDBLOCK ? ReadResult::TimedOut : ReadResult::Failed;
}

// Reads exactly `size` bytes unless the helper ends, fails or the deadline passes.
ReadResult readBefore(int fd, std::uint8_t* buffer, std::size_t size, Clock::time_point deadline) {
    std::size_t got = 0;
    while (got < size) {
        // Rounded up, since poll counts whole milliseconds: with 0.3 ms left it waits 1 ms, where
        // rounding down would give 0 and report a timeout early.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return ReadResult::TimedOut;
        }
        pollfd waitFor{fd, POLLIN, 0};
        const int ready = ::poll(&waitFor, 1, static_cast<int>(left));
        if (ready < 0 && errno != EINTR) {
            return ReadResult::Failed;
        }
        // A timeout or a signal goes round again, and the check of the time left decides whether
        // to give up.
        if (ready <= 0) {
            continue;
        }
        // MSG_DONTWAIT keeps the deadline in force: poll may report input that is then not there,
        // and a blocking recv would wait by the socket's own timeout instead.
        const ssize_t n = ::recv(fd, buffer + got, size - got, MSG_DONTWAIT);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
            return resultOfFailedRead(n);
        }
    }
    return ReadResult::Complete;
}

// The helper answers within microseconds; looking for the answer for a moment before going to
// sleep saves a wake-up per request, which is most of a poll's cost.
constexpr auto kBusyWait = std::chrono::microseconds(40);

// One request and its answer, on the hot path of every poll. The socket's receive timeout
// bounds the wait, and MSG_NOSIGNAL keeps a dead helper from raising SIGPIPE.
ReadResult exchange(int fd, const std::uint8_t* request, std::size_t requestSize,
                    std::uint8_t* answer, std::size_t answerSize) {
    ssize_t n;
    do {
        n = ::send(fd, request, requestSize, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    // A request sent in part counts as failed, since the helper would take the next request's
    // first byte as the end of this one. EPIPE means the other end has closed.
    if (n != static_cast<ssize_t>(requestSize)) {
        return n < 0 && errno == EPIPE ? ReadResult::Ended : ReadResult::Failed;
    }
    std::size_t got = 0;
    const auto stopLooking = Clock::now() + kBusyWait;
    // Errors are passed over in this loop, mostly EAGAIN while no answer is there yet. A lasting
    // one shows again in the blocking loop below, which sorts it out.
    while (got < answerSize && Clock::now() < stopLooking) {
        n = ::recv(fd, answer + got, answerSize - got, MSG_DONTWAIT);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n == 0) {
            return ReadResult::Ended;
        }
    }
    while (got < answerSize) {
        // Asks for the rest of the answer only, as the loop above may have received the first byte
        // of a word. When the receive timeout set by setAnswerTimeout runs out, recv fails with
        // EAGAIN, which becomes TimedOut.
        n = ::recv(fd, answer + got, answerSize - got, MSG_WAITALL);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n == 0 || errno != EINTR) {
            return resultOfFailedRead(n);
        }
    }
    return ReadResult::Complete;
}

bool inChannel(std::uint16_t port) {
    return port >= taskfile::kSecondaryBase &&
           port < taskfile::kSecondaryBase + taskfile::kRegisterCount;
}

// Holds only for a port that inChannel accepts; for others the subtraction would be cut to a
// meaningless byte.
std::uint8_t offsetOf(std::uint16_t port) {
    return static_cast<std::uint8_t>(port - taskfile::kSecondaryBase);
}

// The timeout must be above zero, because a zero timeval tells the socket to wait without limit.
Status setAnswerTimeout(int socket, std::chrono::milliseconds answerTimeout) {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(answerTimeout);
    timeval timeout{};
    // Split into whole seconds and the remaining microseconds, as tv_usec must stay below a
    // million: 1500 ms gives 1 s and 500000 us.
    timeout.tv_sec = static_cast<time_t>(micros.count() / 1000000);
    timeout.tv_usec = static_cast<suseconds_t>(micros.count() % 1000000);
    if (::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0) {
        return failure(std::string("cannot bound the wait for the port helper: ") +
                           std::strerror(errno),
                       errno);
    }
    return {};
}

AccessOffCause causeOfFailedStart(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return AccessOffCause::Missing;
    case EACCES:
    case EPERM:
        return AccessOffCause::NotPermitted;
    default:
        return AccessOffCause::CannotStart;
    }
}

} // namespace

TSmallPort::TSmallPort(std::vector<std::string> helperCommand, SmallPortTimeouts timeouts)
    : m_command(std::move(helperCommand)), m_timeouts(timeouts) {}

TSmallPort::~TSmallPort() {
    TSmallPort::CloseDriver();
}

// A helper already running is left alone; the new command is used from the next OpenDriver.
void TSmallPort::setHelperCommand(std::vector<std::string> helperCommand) {
    m_command = std::move(helperCommand);
}

// True means only that the helper was started, not that it grants access: the state is Starting
// until the first read calls awaitFirstLine.
bool TSmallPort::OpenDriver() {
    // Ends a helper left from an earlier call, and sets m_pid to -1, so the failures before the
    // new start have no process to clean up.
    TSmallPort::CloseDriver();
    if (m_command.empty()) {
        fail(AccessOffCause::CannotStart, "no port helper is configured", false);
        return false;
    }
    Result<HelperChild> child = startHelper(m_command, HelperInput::Socket);
    if (!child) {
        fail(causeOfFailedStart(child.systemError()), child.error(), false);
        return false;
    }
    m_pid = child->pid;
    m_socket = std::move(child.value().io);
    m_errors = std::move(child.value().errors);
    m_state = State::Starting;
    // From here on m_pid is set, so fail also ends the helper just started.
    if (Status bounded = setAnswerTimeout(m_socket.get(), m_timeouts.answer); !bounded) {
        fail(AccessOffCause::Broken, bounded.error(), false);
        return false;
    }
    return true;
}

// The old m_cause may stay, since accessStatus reports it only in the Failed state.
void TSmallPort::CloseDriver() {
    endHelper(m_timeouts.exitGrace);
    m_state = State::Closed;
    m_reason.clear();
}

std::uint8_t TSmallPort::ReadByte(std::uint16_t port) {
    std::uint8_t value = 0;
    // The order matters: a port outside the channel must not start the wait for the helper, and
    // request may run only once the opening line has been read.
    if (inChannel(port) && ensureServing() &&
        request(portprotocol::kReadByte, offsetOf(port), &value, 1)) {
        return value;
    }
    return 0;
}

std::uint16_t TSmallPort::ReadWord(std::uint16_t port) {
    std::uint8_t bytes[2] = {0, 0};
    // Only the Data register is read as a word, the one word request the protocol has. The two
    // bytes come low byte first.
    if (port == taskfile::kSecondaryBase + taskfile::kData && ensureServing() &&
        request(portprotocol::kReadWord, taskfile::kData, bytes, 2)) {
        return readLe16(bytes, 0);
    }
    return 0;
}

// The cause means something only with PortAccessState::Off; the Broken given with the other states
// merely fills the field.
PortAccessStatus TSmallPort::accessStatus() const {
    switch (m_state) {
    case State::Closed:
        return {PortAccessState::Closed, AccessOffCause::Broken, {}};
    case State::Starting:
        return {PortAccessState::Starting, AccessOffCause::Broken, {}};
    case State::Serving:
        return {PortAccessState::On, AccessOffCause::Broken, {}};
    case State::Failed:
        break;
    }
    return {PortAccessState::Off, m_cause, m_reason};
}

bool TSmallPort::ensureServing() {
    if (m_state == State::Starting) {
        return awaitFirstLine();
    }
    return m_state == State::Serving;
}

bool TSmallPort::awaitFirstLine() {
    // One deadline covers the whole line, so a helper sending a byte now and then cannot stretch
    // the wait.
    const auto deadline = Clock::now() + m_timeouts.firstLine;
    std::string line;
    for (;;) {
        std::uint8_t c = 0;
        // Reads a single byte at a time so that nothing after the '\n' is taken from the socket
        // and lost to the first exchange.
        const ReadResult result = readBefore(m_socket.get(), &c, 1, deadline);
        if (result == ReadResult::TimedOut) {
            fail(AccessOffCause::NoAnswer, "the port helper did not answer in time", false);
            return false;
        }
        if (result != ReadResult::Complete) {
            fail(AccessOffCause::Ended, "the port helper ended before it answered", true);
            return false;
        }
        if (c == '\n') {
            break;
        }
        // Checked after the '\n' test, so a line of exactly kLongestFirstLine characters still
        // passes.
        if (line.size() == kLongestFirstLine) {
            fail(AccessOffCause::Broken, "the port helper's first line is too long", false);
            return false;
        }
        line.push_back(static_cast<char>(c));
    }
    if (line == portprotocol::kServingLine) {
        m_state = State::Serving;
        return true;
    }
    if (line.rfind(portprotocol::kRefusalPrefix, 0) == 0) {
        fail(AccessOffCause::Refused,
             "the port helper refused: " + line.substr(portprotocol::kRefusalPrefix.size()), false);
    } else {
        fail(AccessOffCause::Broken, "the port helper answered \"" + line + "\"", false);
    }
    return false;
}

// Returns true only with all `size` bytes in `answer`. On failure part of it may be filled, so
// callers must not use it; the port has by then gone to Failed and later reads return at once.
bool TSmallPort::request(char kind, std::uint8_t offset, std::uint8_t* answer, std::size_t size) {
    const std::uint8_t bytes[portprotocol::kRequestSize] = {static_cast<std::uint8_t>(kind),
                                                            offset};
    switch (exchange(m_socket.get(), bytes, sizeof bytes, answer, size)) {
    case ReadResult::Complete:
        return true;
    case ReadResult::TimedOut:
        fail(AccessOffCause::NoAnswer, "the port helper did not answer a request in time", false);
        return false;
    case ReadResult::Ended:
        fail(AccessOffCause::Ended, "the port helper ended", true);
        return false;
    case ReadResult::Failed:
        break;
    }
    fail(AccessOffCause::Broken,
         std::string("cannot reach the port helper: ") + std::strerror(errno), false);
    return false;
}

// Ends the helper, if there is one, and records why access is off. `helperEnded` says that the
// connection showed the helper's end: it then gets exitGrace to finish, so that its own exit
// status can be reported, otherwise the deadline is now. The cause passed in may be replaced by
// what the helper's exit tells.
void TSmallPort::fail(AccessOffCause cause, const std::string& reason, bool helperEnded) {
    std::string full = reason;
    if (m_pid > 0) {
        // Closing the sending side lets the helper see the end of its input and leave its request
        // loop.
        if (m_socket.isOpen()) {
            ::shutdown(m_socket.get(), SHUT_WR);
        }
        const auto now = Clock::now();
        const ChildEnding ending = endChild(m_pid, helperEnded ? now + m_timeouts.exitGrace : now);
        m_pid = -1;
        // Once the helper is gone its standard error ends; the wait only bounds a descendant
        // that kept it open.
        const std::string said = lastLine(
            collectOutput(m_errors.get(), kLongestErrorText, Clock::now() + m_timeouts.exitGrace)
                .text);
        // Needs the old m_state, so the state may change to Failed only further down. The exit
        // code counts only if the helper had been serving and exited by itself.
        const bool stoppedServing = m_state == State::Serving && ending.endedByItself &&
                                    WIFEXITED(ending.status) &&
                                    WEXITSTATUS(ending.status) == portprotocol::kExitStoppedServing;
        if (stoppedServing) {
            cause = AccessOffCause::Withdrawn;
            // Replaces the reason passed in: "the port helper ended" gives way to the helper's
            // last line of error output or, if it wrote none, to how it exited.
            full = said.empty()
                       ? "the port helper stopped serving (" + describeEnding(ending.status) + ")"
                       : "the port helper stopped serving: " + said;
        } else if (cause != AccessOffCause::Refused) {
            // A refusal skips this, as its reason already came in the helper's first line.
            if (!said.empty()) {
                full += ": " + said;
            }
            // How it ended says something only when it ended first, not after we ended it.
            if (helperEnded && ending.endedByItself) {
                full += " (" + describeEnding(ending.status) + ")";
            }
        }
    }
    m_socket.reset();
    m_errors.reset();
    m_state = State::Failed;
    m_cause = cause;
    m_reason = shownHelperText(full);
    std::cerr << "scandeck: port access is off: " << m_reason << '\n';
}

// The quiet counterpart of fail, for a wanted close: it collects no error output and leaves the
// state to the caller. The sending side is shut down before the wait, so that the helper can use
// the grace to end by itself.
void TSmallPort::endHelper(std::chrono::milliseconds grace) {
    if (m_socket.isOpen()) {
        ::shutdown(m_socket.get(), SHUT_WR);
    }
    if (m_pid > 0) {
        endChild(m_pid, Clock::now() + grace);
        m_pid = -1;
    }
    m_socket.reset();
    m_errors.reset();
}

} // namespace scandeck
