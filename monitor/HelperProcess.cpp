#include "HelperProcess.h"

#include <cerrno>
#include <csignal>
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
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(left.count());
}

// The ends that the child keeps (`theirs`) and that we keep (`ours`) of one connection.
struct Ends {
    int ours = -1;
    int theirs = -1;
};

int makeEnds(HelperInput input, Ends& ends) {
    int fds[2];
    if (input == HelperInput::Socket) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
            return errno;
        }
        ends = {fds[0], fds[1]};
        return 0;
    }
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return errno;
    }
    ends = {fds[0], fds[1]};
    return 0;
}

} // namespace

int startHelper(const std::vector<std::string>& command, HelperInput input, HelperChild& child) {
    if (command.empty()) {
        return EINVAL;
    }
    Ends io;
    if (const int error = makeEnds(input, io); error != 0) {
        return error;
    }
    Ends errors;
    if (const int error = makeEnds(HelperInput::Nothing, errors); error != 0) {
        ::close(io.ours);
        ::close(io.theirs);
        return error;
    }
    // Output pipes are read with a deadline; the socket is read by its own bounded waits.
    ::fcntl(errors.ours, F_SETFL, O_NONBLOCK);
    if (input == HelperInput::Nothing) {
        ::fcntl(io.ours, F_SETFL, O_NONBLOCK);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input == HelperInput::Socket) {
        posix_spawn_file_actions_adddup2(&actions, io.theirs, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, io.theirs, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors.theirs, STDERR_FILENO);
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
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(io.theirs);
    ::close(errors.theirs);
    if (error != 0) {
        ::close(io.ours);
        ::close(errors.ours);
        return error;
    }
    child = {pid, io.ours, errors.ours};
    return 0;
}

CollectedOutput collectOutput(int fd, std::size_t limit, Clock::time_point deadline) {
    CollectedOutput out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.text.append(buffer, static_cast<std::size_t>(n));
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
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return out;
        }
        const int wait = millisecondsUntil(deadline);
        if (wait == 0) {
            return out;
        }
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, wait) < 0 && errno != EINTR) {
            return out;
        }
    }
}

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
        std::this_thread::sleep_for(std::chrono::milliseconds{1});
    }
    ::kill(pid, SIGKILL);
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
        text = start == std::string_view::npos ? std::string_view() : text.substr(0, start);
    }
    return {};
}

void closeDescriptor(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

} // namespace scandeck
