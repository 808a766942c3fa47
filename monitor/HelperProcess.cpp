/*
 * Starts the port helper as a child process, collects what it prints and sees to its end.
 * startHelper makes the connections, records the child's stream and signal setup in two
 * posix_spawn objects, spawns, and returns the process ID with this side's descriptors. The caller
 * then reads with collectOutput and must pass the process ID to endChild, which reaps the child or
 * kills it at the deadline. describeEnding and lastLine turn the wait status and the error text
 * into words for a message.
 */
#include "HelperProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace scandeck {
namespace {

using Clock = std::chrono::steady_clock;

int millisecondsUntil(Clock::time_point deadline) {
    // Rounds up, so 0.4 ms left gives 1 and not 0: collectOutput takes 0 to mean that the deadline
    // has passed.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(left.count());
}

// Takes the error as an argument because posix_spawn functions return theirs, while the other
// calls leave it in errno.
Failure cannotStart(const std::string& program, int error) {
    return failure("cannot start the port helper " + program + ": " + std::strerror(error), error);
}

// The ends of one connection that the child keeps (`theirs`) and that we keep (`ours`).
struct Ends {
    FileDescriptor ours;
    // Must be closed on this side once the child runs: while a write end stays open here, reading
    // `ours` would not meet the end of the stream.
    FileDescriptor theirs;
};

Result<Ends> makeEnds(HelperInput input, const std::string& program) {
    int fds[2];
    // The close-on-exec flag keeps the original descriptors out of the started program; the copies
    // that dup2 makes for its standard streams do not carry the flag. For a pipe, fds[0] is the
    // reading end, so it has to become `ours`.
    const int made = input == HelperInput::Socket
                         ? ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds)
                         : ::pipe2(fds, O_CLOEXEC);
    if (made != 0) {
        return cannotStart(program, errno);
    }
    return Ends{FileDescriptor(fds[0]), FileDescriptor(fds[1])};
}

// Output pipes are read with a deadline; the socket is read by its own bounded waits.
Status makeNonBlocking(const FileDescriptor& fd, const std::string& program) {
    // F_SETFL replaces the status flags, which is fine for a pipe just made. The two ends of a
    // pipe have separate flags, so the child's writes still block as usual.
    if (::fcntl(fd.get(), F_SETFL, O_NONBLOCK) != 0) {
        return cannotStart(program, errno);
    }
    return {};
}

// posix_spawn's file actions, destroyed with their owner once they were initialised. Like every
// posix_spawn call, init gives 0 or an error number.
class SpawnFileActions {
public:
    SpawnFileActions() : m_initError(::posix_spawn_file_actions_init(&m_actions)) {}
    ~SpawnFileActions() {
        if (m_initError == 0) {
            ::posix_spawn_file_actions_destroy(&m_actions);
        }
    }
    // A copy would destroy the same actions twice.
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;

    // To be checked before get() is used: a constructor cannot return the error, and actions that
    // failed to initialise must not be passed on.
    int initError() const { return m_initError; }
    posix_spawn_file_actions_t* get() { return &m_actions; }

private:
    // Stays declared before m_initError: members are initialised in this order, and the braces
    // would otherwise wipe what init has just set up.
    posix_spawn_file_actions_t m_actions{};
    int m_initError;
};

// posix_spawn's attributes, destroyed with their owner once they were initialised.
class SpawnAttributes {
public:
    SpawnAttributes() : m_initError(::posix_spawnattr_init(&m_attributes)) {}
    ~SpawnAttributes() {
        if (m_initError == 0) {
            ::posix_spawnattr_destroy(&m_attributes);
        }
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    int initError() const { return m_initError; }
    posix_spawnattr_t* get() { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes{};
    int m_initError;
};

// The child's standard streams: `io` is its standard output, and its standard input too when
// it is a socket; `errors` is its standard error.
Status connectStreams(SpawnFileActions& actions, HelperInput input, int io, int errors,
                      const std::string& program) {
    if (actions.initError() != 0) {
        return cannotStart(program, actions.initError());
    }
    // These calls just record steps, which the child carries out in order at the spawn. With a
    // socket, `io` is duplicated onto both standard input and standard output. The first error
    // skips the remaining steps.
    int error = input == HelperInput::Socket
                    ? ::posix_spawn_file_actions_adddup2(actions.get(), io, STDIN_FILENO)
                    : ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null",
                                                         O_RDONLY, 0);
    if (error == 0) {
        error = ::posix_spawn_file_actions_adddup2(actions.get(), io, STDOUT_FILENO);
    }
    if (error == 0) {
        error = ::posix_spawn_file_actions_adddup2(actions.get(), errors, STDERR_FILENO);
    }
    if (error != 0) {
        return cannotStart(program, error);
    }
    return {};
}

// Whatever the editor's own signal mask and SIGPIPE handling are, the helper starts with none
// blocked and the default SIGPIPE, so that a closed peer ends it.
Status defaultSignals(SpawnAttributes& attributes, const std::string& program) {
    if (attributes.initError() != 0) {
        return cannotStart(program, attributes.initError());
    }
    sigset_t none;
    sigemptyset(&none);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    int error = ::posix_spawnattr_setsigmask(attributes.get(), &none);
    if (error == 0) {
        // An ignored signal stays ignored across exec, so SIGPIPE has to be reset explicitly.
        error = ::posix_spawnattr_setsigdefault(attributes.get(), &pipeSignal);
    }
    if (error == 0) {
        // Without these flags posix_spawn would disregard both signal sets given above.
        error = ::posix_spawnattr_setflags(attributes.get(),
                                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    if (error != 0) {
        return cannotStart(program, error);
    }
    return {};
}

} // namespace

Result<HelperChild> startHelper(const std::vector<std::string>& command, HelperInput input) {
    if (command.empty()) {
        return failure("no port helper is configured", EINVAL);
    }
    const std::string& program = command.front();
    Result<Ends> io = makeEnds(input, program);
    if (!io) {
        return io.failure();
    }
    // Standard error gets a pipe of its own in both modes, so error text cannot mix with the
    // answers on `io`.
    Result<Ends> errors = makeEnds(HelperInput::Nothing, program);
    if (!errors) {
        return errors.failure();
    }
    if (Status made = makeNonBlocking(errors->ours, program); !made) {
        return made.failure();
    }
    if (input == HelperInput::Nothing) {
        if (Status made = makeNonBlocking(io->ours, program); !made) {
            return made.failure();
        }
    }

    SpawnFileActions actions;
    if (Status connected =
            connectStreams(actions, input, io->theirs.get(), errors->theirs.get(), program);
        !connected) {
        return connected.failure();
    }
    SpawnAttributes attributes;
    if (Status signals = defaultSignals(attributes, program); !signals) {
        return signals.failure();
    }
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const auto& argument : command) {
        // posix_spawn wants non-const pointers but does not change the strings. They point into
        // `command`, which outlives the call.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    // argv[0] is used as a path as it stands; PATH is not searched.
    if (const int error =
            ::posix_spawn(&pid, argv[0], actions.get(), attributes.get(), argv.data(), environ);
        error != 0) {
        return cannotStart(program, error);
    }
    // The child's ends close here, with `io` and `errors`: only the child holds them now.
    return HelperChild{pid, std::move(io.value().ours), std::move(errors.value().ours)};
}

// Reads first and looks at the deadline when nothing is waiting. A deadline of now therefore still
// picks up what has already arrived, which listChannels uses after a timeout.
CollectedOutput collectOutput(int fd, std::size_t limit, Clock::time_point deadline) {
    CollectedOutput out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.text.append(buffer, static_cast<std::size_t>(n));
            // Drops the oldest bytes: with a limit of 4096, a text grown to 4196 loses its first
            // 100. Reading goes on past the limit so that the child does not block on a full pipe.
            if (out.text.size() > limit) {
                out.tooLong = true;
                out.text.erase(0, out.text.size() - limit);
            }
            continue;
        }
        if (n == 0) {
            out.ended = true;
            return out;
        }
        if (errno == EINTR) {
            continue;
        }
        // A real read error returns with `ended` still false, so the caller can tell it from a
        // complete stream.
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return out;
        }
        const int wait = millisecondsUntil(deadline);
        if (wait == 0) {
            return out;
        }
        pollfd ready{fd, POLLIN, 0};
        // A timeout needs no case of its own: the next read finds nothing, and the deadline check
        // above then returns.
        if (::poll(&ready, 1, wait) < 0 && errno != EINTR) {
            return out;
        }
    }
}

// Asks at least once before looking at the deadline, so a child that has already ended is reaped
// as ended by itself even when the deadline is past.
ChildEnding endChild(pid_t pid, Clock::time_point deadline) {
    ChildEnding ending;
    for (;;) {
        const pid_t result = ::waitpid(pid, &ending.status, WNOHANG);
        if (result == pid) {
            ending.endedByItself = true;
            return ending;
        }
        if (result < 0 && errno != EINTR) {
            return ending;
        }
        if (Clock::now() >= deadline) {
            break;
        }
        // waitpid has no timeout, so the child is polled at intervals of about a millisecond.
        std::this_thread::sleep_for(std::chrono::milliseconds{1});
    }
    ::kill(pid, SIGKILL);
    // SIGKILL cannot be caught or blocked, so this wait may block; without it the child would stay
    // a zombie. `endedByItself` stays false, even if the child ended just before the signal.
    while (::waitpid(pid, &ending.status, 0) < 0 && errno == EINTR) {
    }
    return ending;
}

std::string describeEnding(int status) {
    if (WIFEXITED(status)) {
        return "exit status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "killed by signal " + std::to_string(WTERMSIG(status));
    }
    return "wait status " + std::to_string(status);
}

// Works backwards from the end. "a\nb\n  \n" loses its line end, its last line "  " is blank and
// is cut off, and the next round returns "b". Text with nothing but blanks and line ends gives an
// empty string.
std::string lastLine(std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find_last_not_of("\r\n");
        if (end == std::string_view::npos) {
            return {};
        }
        text = text.substr(0, end + 1);
        const std::size_t start = text.find_last_of('\n');
        const std::string_view line =
            start == std::string_view::npos ? text : text.substr(start + 1);
        if (line.find_first_not_of(" \t\r") != std::string_view::npos) {
            return std::string(line);
        }
        // Cuts the blank line off together with the line feed before it, so the text shrinks in
        // each round and the loop ends.
        text = start == std::string_view::npos ? std::string_view() : text.substr(0, start);
    }
    return {};
}

} // namespace scandeck
