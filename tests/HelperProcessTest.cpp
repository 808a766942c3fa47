// What the helper does to its own process: the guard against what its starter set up, its
// capabilities (each in a child process, so this test program keeps its own).

#include "KillTimer.h"
#include "Privileges.h"
#include "ProcessGuard.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs `body` in a child; its exit status is the number of the first expectation that failed,
// 0 when all held.
int inChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(10);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// The hexadecimal mask of the /proc status line `name` ("CapEff") of this process.
unsigned long long statusMask(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(name + ":", 0) == 0) {
            return std::stoull(line.substr(name.size() + 1), nullptr, 16);
        }
    }
    return ~0ULL;
}

bool isDefault(int signal) {
    struct sigaction action {};
    ::sigaction(signal, nullptr, &action);
    return action.sa_handler == SIG_DFL;
}

TEST(HelperProcess, TheGuardUndoesIgnoredAndBlockedSignalsInheritedFilesAndTracing) {
    const int failed = inChild([] {
        ::signal(SIGPIPE, SIG_IGN);
        ::signal(SIGTERM, SIG_IGN);
        ::signal(SIGHUP, SIG_IGN);
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGINT);
        sigaddset(&blocked, SIGALRM);
        ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
        const int inherited = ::open("/dev/null", O_RDONLY);
        ::close(STDOUT_FILENO);
        if (!scandeck::guardProcess().ok()) {
            return 1;
        }
        if (!isDefault(SIGPIPE) || !isDefault(SIGTERM) || !isDefault(SIGHUP)) {
            return 2;
        }
        sigset_t now;
        ::sigprocmask(SIG_SETMASK, nullptr, &now);
        if (sigismember(&now, SIGINT) || sigismember(&now, SIGALRM)) {
            return 3;
        }
        if (::fcntl(inherited, F_GETFD) != -1) {
            return 4;
        }
        if (::fcntl(STDOUT_FILENO, F_GETFD) == -1) {
            return 5; // the next open would have become standard output
        }
        if (::prctl(PR_GET_DUMPABLE) != 0) {
            return 6;
        }
        return 0;
    });
    EXPECT_EQ(failed, 0);
}

TEST(HelperProcess, ASignalEndsTheGuardedHelperEvenIfItsStarterIgnoredIt) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGTERM, SIG_IGN);
        ::alarm(10);
        (void)scandeck::guardProcess();
        ::pause();
        ::_exit(0);
    }
    // Give the child the moment it needs to get to its pause; a SIGTERM before the guard is
    // ignored, so send until it ends.
    int status = 0;
    for (int tries = 0; tries < 200 && ::waitpid(child, &status, WNOHANG) == 0; ++tries) {
        ::kill(child, SIGTERM);
        ::usleep(10000);
    }
    if (::waitpid(child, &status, WNOHANG) == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

// How a child that armed its kill timer ended, waiting at most ten seconds for it.
struct Ending {
    bool stopped = false; // it was seen stopped first
    int status = 0;
};

Ending endingOf(pid_t child) {
    Ending ending;
    for (int tries = 0; tries < 1000; ++tries) {
        const pid_t seen = ::waitpid(child, &ending.status, WNOHANG | WUNTRACED);
        if (seen == child && WIFSTOPPED(ending.status)) {
            ending.stopped = true;
        } else if (seen == child) {
            return ending;
        }
        ::usleep(10000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &ending.status, 0);
    ending.status = -1;
    return ending;
}

// The timer's signal is SIGKILL: it ends a process that is stopped, and a moment that has passed
// ends it at once; arming again replaces the moment.
TEST(HelperProcess, TheKillTimerEndsTheProcessAtItsMomentEvenWhenStopped) {
    using Clock = std::chrono::steady_clock;
    using namespace std::chrono_literals;
    struct Case {
        const char* name;
        std::function<void(scandeck::KillTimer&)> body; // runs after create(); then exit 0
        bool stopsItself;
        int endSignal; // 0: exits 0
    };
    const std::vector<Case> cases = {
        {"stopped before the moment",
         [](scandeck::KillTimer& timer) {
             (void)timer.armAt(Clock::now() + 1s);
             ::raise(SIGSTOP);
         },
         true, SIGKILL},
        {"a moment that has passed",
         [](scandeck::KillTimer& timer) {
             (void)timer.armAt(Clock::now() - 1s);
             ::pause();
         },
         false, SIGKILL},
        {"the start of the clock",
         [](scandeck::KillTimer& timer) {
             (void)timer.armAt(Clock::time_point{});
             ::pause();
         },
         false, SIGKILL},
        {"armed again for later",
         [](scandeck::KillTimer& timer) {
             (void)timer.armAt(Clock::now() + 1s);
             (void)timer.armAt(Clock::now() + 60s);
             ::usleep(1300000);
         },
         false, 0},
    };
    for (const Case& c : cases) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(10);
            scandeck::KillTimer timer;
            if (!timer.create()) {
                ::_exit(1);
            }
            c.body(timer);
            ::_exit(0);
        }
        const Ending ending = endingOf(child);
        EXPECT_EQ(ending.stopped, c.stopsItself) << c.name;
        if (c.endSignal == 0) {
            EXPECT_TRUE(WIFEXITED(ending.status) && WEXITSTATUS(ending.status) == 0) << c.name;
        } else {
            EXPECT_TRUE(WIFSIGNALED(ending.status) && WTERMSIG(ending.status) == c.endSignal)
                << c.name << ": status " << ending.status;
        }
    }
}

// With no room for a queued signal the timer cannot exist, and the helper must not serve.
TEST(HelperProcess, AKillTimerThatCannotBeMadeIsAFailure) {
    const int failed = inChild([] {
        const rlimit none{0, 0};
        if (::setrlimit(RLIMIT_SIGPENDING, &none) != 0) {
            return 1;
        }
        scandeck::KillTimer timer;
        const scandeck::Status created = timer.create();
        if (created) {
            return 2;
        }
        if (created.error().find("cannot create the timer") == std::string::npos) {
            return 3;
        }
        return timer.armAt(std::chrono::steady_clock::now()) ? 4 : 0;
    });
    EXPECT_EQ(failed, 0);
}

TEST(HelperProcess, RightsAreRaisedOneAtATimeAndDroppedForGood) {
    constexpr unsigned long long kRawIo = 1ULL << 17;
    constexpr unsigned long long kReadAnyFile = 1ULL << 2;
    if ((statusMask("CapPrm") & (kRawIo | kReadAnyFile)) != (kRawIo | kReadAnyFile)) {
        GTEST_SKIP() << "this test program holds neither cap_sys_rawio nor cap_dac_read_search";
    }
    // Root can also empty the bounding set, even after its effective set has been lowered.
    const bool mayEmptyBoundingSet = (statusMask("CapPrm") & (1ULL << 8)) != 0;
    const int failed = inChild([&] {
        if (!scandeck::lowerRights().ok() || statusMask("CapEff") != 0 ||
            (statusMask("CapPrm") & kRawIo) == 0) {
            return 1;
        }
        if (!scandeck::raiseOnly(scandeck::Right::RawIo).ok() || statusMask("CapEff") != kRawIo) {
            return 2;
        }
        if (!scandeck::raiseOnly(scandeck::Right::ReadAnyFile).ok() ||
            statusMask("CapEff") != kReadAnyFile) {
            return 3;
        }
        if (!scandeck::dropAllRights().ok()) {
            return 4;
        }
        for (const char* set : {"CapEff", "CapPrm", "CapInh", "CapAmb"}) {
            if (statusMask(set) != 0) {
                return 5;
            }
        }
        if (statusMask("NoNewPrivs") != 1) {
            return 6;
        }
        if (mayEmptyBoundingSet && statusMask("CapBnd") != 0) {
            return 8;
        }
        if (scandeck::raiseOnly(scandeck::Right::RawIo).ok()) {
            return 7;
        }
        return 0;
    });
    EXPECT_EQ(failed, 0);
}

} // namespace
