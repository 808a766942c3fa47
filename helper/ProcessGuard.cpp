#include "ProcessGuard.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace scandeck {
namespace {

Failure withError(const char* what) {
    const int error = errno;
    return failure(std::string(what) + ": " + std::strerror(error), error);
}

// A closed standard stream would be taken by the next file opened, and answers or reasons
// would go into that file.
Status fillStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened != fd) {
            return withError("cannot put /dev/null in place of a closed standard stream");
        }
    }
    return {};
}

// An ignored SIGPIPE would turn a closed peer into a stream of failed writes, an ignored or
// blocked SIGTERM would keep the helper alive against its user's wish.
Status defaultSignals() {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (signal == SIGKILL || signal == SIGSTOP) {
            continue;
        }
        // The C library keeps a few real-time signals for itself and refuses them (EINVAL).
        if (::sigaction(signal, &standard, nullptr) != 0 && errno != EINVAL) {
            return withError("cannot reset a signal's action");
        }
    }
    sigset_t none;
    sigemptyset(&none);
    if (::sigprocmask(SIG_SETMASK, &none, nullptr) != 0) {
        return withError("cannot unblock the signals");
    }
    return {};
}

// Nothing that the starting process left open is any business of a privileged reader.
void closeInherited() {
    if (::close_range(3, ~0U, 0) == 0) {
        return;
    }
    const long highest = ::sysconf(_SC_OPEN_MAX);
    for (long fd = 3; fd < highest && fd < (1L << 20); ++fd) {
        ::close(static_cast<int>(fd));
    }
}

} // namespace

Status guardProcess() {
    closeInherited();
    if (Status streams = fillStandardStreams(); !streams) {
        return streams;
    }
    if (Status signals = defaultSignals(); !signals) {
        return signals;
    }
    // The kernel already makes a program that gained capabilities at exec undumpable; this
    // keeps it so whatever the helper's rights were.
    if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) {
        return withError("cannot make the helper undumpable");
    }
    return {};
}

} // namespace scandeck
