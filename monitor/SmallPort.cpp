#include "SmallPort.h"

#include "PortProtocol.h"
#include "TaskFile.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace scandeck {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kLongestFirstLine = 512;

enum class ReadResult { Complete, Ended, TimedOut, Failed };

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
        if (ready <= 0) {
            continue;
        }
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
    if (n != static_cast<ssize_t>(requestSize)) {
        return n < 0 && errno == EPIPE ? ReadResult::Ended : ReadResult::Failed;
    }
    std::size_t got = 0;
    const auto stopLooking = Clock::now() + kBusyWait;
    while (got < answerSize && Clock::now() < stopLooking) {
        n = ::recv(fd, answer + got, answerSize - got, MSG_DONTWAIT);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n == 0) {
            return ReadResult::Ended;
        }
    }
    while (got < answerSize) {
        n = ::recv(fd, answer + got, answerSize - got, MSG_WAITALL);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n == 0 || errno != EINTR) {
            return resultOfFailedRead(n);
        }
    }
    return ReadResult::Complete;
}

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

bool reaped(pid_t pid) {
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(pid, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    return result != 0;
}

void killAndReap(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Starts `command` with its standard input and output on one end of a new socket pair; returns
// the error number. `socket` is the other end, with `answerTimeout` as its receive timeout.
int spawnWithSocket(const std::vector<std::string>& command,
                    std::chrono::milliseconds answerTimeout, pid_t& pid, int& socket) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return errno;
    }
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(answerTimeout);
    timeval timeout{};
    timeout.tv_sec = static_cast<time_t>(micros.count() / 1000000);
    timeout.tv_usec = static_cast<suseconds_t>(micros.count() % 1000000);
    if (::setsockopt(ends[0], SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0) {
        const int error = errno;
        ::close(ends[0]);
        ::close(ends[1]);
        return error;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    for (const auto& argument : command) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const int error = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[1]);
    if (error != 0) {
        ::close(ends[0]);
        return error;
    }
    socket = ends[0];
    return 0;
}

bool inChannel(std::uint16_t port) {
    return port >= taskfile::kSecondaryBase &&
           port < taskfile::kSecondaryBase + taskfile::kRegisterCount;
}

std::uint8_t offsetOf(std::uint16_t port) {
    return static_cast<std::uint8_t>(port - taskfile::kSecondaryBase);
}

} // namespace

TSmallPort::TSmallPort(std::vector<std::string> helperCommand, SmallPortTimeouts timeouts)
    : m_command(std::move(helperCommand)), m_timeouts(timeouts) {}

TSmallPort::~TSmallPort() {
    CloseDriver();
}

bool TSmallPort::OpenDriver() {
    CloseDriver();
    if (m_command.empty()) {
        fail("no port helper is configured");
        return false;
    }
    const int error = spawnWithSocket(m_command, m_timeouts.answer, m_pid, m_socket);
    if (error != 0) {
        m_pid = -1;
        fail("cannot start " + m_command.front() + ": " + std::strerror(error));
        return false;
    }
    m_state = State::Starting;
    return true;
}

void TSmallPort::CloseDriver() {
    endHelper(m_timeouts.exitGrace);
    m_state = State::Closed;
}

std::uint8_t TSmallPort::ReadByte(std::uint16_t port) {
    std::uint8_t value = 0;
    if (inChannel(port) && ensureServing() &&
        request(portprotocol::kReadByte, offsetOf(port), &value, 1)) {
        return value;
    }
    return 0;
}

std::uint16_t TSmallPort::ReadWord(std::uint16_t port) {
    std::uint8_t bytes[2] = {0, 0};
    if (port == taskfile::kSecondaryBase + taskfile::kData && ensureServing() &&
        request(portprotocol::kReadWord, taskfile::kData, bytes, 2)) {
        return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    }
    return 0;
}

bool TSmallPort::ensureServing() {
    if (m_state == State::Starting) {
        return awaitFirstLine();
    }
    return m_state == State::Serving;
}

bool TSmallPort::awaitFirstLine() {
    const auto deadline = Clock::now() + m_timeouts.firstLine;
    std::string line;
    for (;;) {
        std::uint8_t c = 0;
        const ReadResult result = readBefore(m_socket, &c, 1, deadline);
        if (result == ReadResult::TimedOut) {
            fail("the port helper did not answer in time");
            return false;
        }
        if (result != ReadResult::Complete) {
            fail("the port helper ended before it answered");
            return false;
        }
        if (c == '\n') {
            break;
        }
        if (line.size() == kLongestFirstLine) {
            fail("the port helper's first line is too long");
            return false;
        }
        line.push_back(static_cast<char>(c));
    }
    if (line == "OK") {
        m_state = State::Serving;
        return true;
    }
    if (line.rfind("NO ", 0) == 0) {
        fail("the port helper refused: " + line.substr(3));
    } else {
        fail("the port helper answered \"" + line + "\"");
    }
    return false;
}

bool TSmallPort::request(char kind, std::uint8_t offset, std::uint8_t* answer, std::size_t size) {
    const std::uint8_t bytes[portprotocol::kRequestSize] = {static_cast<std::uint8_t>(kind),
                                                            offset};
    switch (exchange(m_socket, bytes, sizeof bytes, answer, size)) {
    case ReadResult::Complete:
        return true;
    case ReadResult::TimedOut:
        fail("the port helper did not answer a request in time");
        return false;
    case ReadResult::Ended:
        fail("the port helper ended");
        return false;
    case ReadResult::Failed:
        break;
    }
    fail(std::string("cannot reach the port helper: ") + std::strerror(errno));
    return false;
}

void TSmallPort::fail(const std::string& reason) {
    endHelper(std::chrono::milliseconds{0});
    m_state = State::Failed;
    std::cerr << "scandeck: port access is off: " << reason << '\n';
}

void TSmallPort::endHelper(std::chrono::milliseconds grace) {
    if (m_socket >= 0) {
        ::shutdown(m_socket, SHUT_WR);
    }
    if (m_pid > 0) {
        const auto deadline = Clock::now() + grace;
        bool exited = reaped(m_pid);
        while (!exited && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds{1});
            exited = reaped(m_pid);
        }
        if (!exited) {
            killAndReap(m_pid);
        }
        m_pid = -1;
    }
    closeFd(m_socket);
}

} // namespace scandeck
