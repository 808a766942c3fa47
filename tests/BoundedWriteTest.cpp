// The protocol's writer against scripted system calls and against a peer that reads nothing.

#include "BoundedWrite.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// One scripted call: its result, and errno when that is -1.
struct Call {
    long result;
    int error = 0;
};

// What the scripted send, write and poll answer, call by call; past the end of its script a
// call fails with EIO, so that a writer that would spin comes to an end in the test.
struct Script {
    std::vector<Call> sends;
    std::vector<Call> writes;
    std::vector<Call> polls; // 1 ready, 0 timed out
    std::size_t sendCalls = 0;
    std::size_t writeCalls = 0;
    std::size_t pollCalls = 0;
    std::string written;
};
Script* g_script = nullptr;

long next(const std::vector<Call>& calls, std::size_t& made) {
    const Call call = made < calls.size() ? calls[made] : Call{-1, EIO};
    ++made;
    errno = call.error;
    return call.result;
}

ssize_t take(long result, const void* data, std::size_t size) {
    if (result > 0) {
        g_script->written.append(static_cast<const char*>(data),
                                 std::min(size, static_cast<std::size_t>(result)));
    }
    return static_cast<ssize_t>(result);
}

ssize_t scriptedSend(int, const void* data, std::size_t size, int flags) {
    EXPECT_NE(flags & MSG_DONTWAIT, 0) << "a send that may block";
    EXPECT_NE(flags & MSG_NOSIGNAL, 0) << "a send that may raise SIGPIPE";
    return take(next(g_script->sends, g_script->sendCalls), data, size);
}

ssize_t scriptedWrite(int, const void* data, std::size_t size) {
    return take(next(g_script->writes, g_script->writeCalls), data, size);
}

int scriptedPoll(pollfd* fds, nfds_t, int timeoutMs) {
    EXPECT_GE(timeoutMs, 0) << "a wait without a bound";
    const long result = next(g_script->polls, g_script->pollCalls);
    fds[0].revents = result > 0 ? POLLOUT : 0;
    return static_cast<int>(result);
}

TEST(BoundedWrite, GivesUpOnAWriteThatTakesNothingOrAPeerThatMakesNoRoom) {
    struct Case {
        const char* name;
        std::vector<Call> sends;
        std::vector<Call> writes;
        std::vector<Call> polls;
        bool written;
        std::string bytes;
    };
    const Call notSocket{-1, ENOTSOCK};
    const Call wouldBlock{-1, EAGAIN};
    const Call interrupted{-1, EINTR};
    const Call ready{1};
    const Call timedOut{0};
    const std::vector<Case> cases = {
        // A socket: a send that does not wait, and a bounded wait when it would have to.
        {"socket, all at once", {{3}}, {}, {}, true, "abc"},
        {"socket, a byte at a time", {{1}, {1}, {1}}, {}, {}, true, "abc"},
        {"socket, full, then room", {wouldBlock, {3}}, {}, {ready}, true, "abc"},
        {"socket, interrupted", {interrupted, {3}}, {}, {}, true, "abc"},
        {"socket, takes nothing", {{0}}, {}, {}, false, ""},
        {"socket, the peer makes no room", {{1}, wouldBlock}, {}, {timedOut}, false, "a"},
        {"socket, the peer has gone", {{-1, EPIPE}}, {}, {}, false, ""},
        // A pipe: room first, then the write.
        {"pipe, all at once", {notSocket}, {{3}}, {ready}, true, "abc"},
        {"pipe, a byte at a time",
         {notSocket},
         {{1}, {1}, {1}},
         {ready, ready, ready},
         true,
         "abc"},
        {"pipe, interrupted write", {notSocket}, {interrupted, {3}}, {ready, ready}, true, "abc"},
        {"pipe, interrupted wait", {notSocket}, {{3}}, {{-1, EINTR}, ready}, true, "abc"},
        {"pipe, takes nothing", {notSocket}, {{0}}, {ready}, false, ""},
        {"pipe, takes nothing after a part", {notSocket}, {{1}, {0}}, {ready, ready}, false, "a"},
        {"pipe, the peer makes no room", {notSocket}, {}, {timedOut}, false, ""},
        {"pipe, the peer stops reading after a part",
         {notSocket},
         {{2}},
         {ready, timedOut},
         false,
         "ab"},
    };
    for (const auto& c : cases) {
        Script script{c.sends, c.writes, c.polls, 0, 0, 0, {}};
        g_script = &script;
        const std::string data = "abc";
        const bool written =
            scandeck::writeAll(7, reinterpret_cast<const std::uint8_t*>(data.data()), data.size(),
                               {scriptedSend, scriptedWrite, scriptedPoll});
        g_script = nullptr;
        EXPECT_EQ(written, c.written) << c.name;
        EXPECT_EQ(script.written, c.bytes) << c.name;
        // Every scripted call is made, and none past the script.
        EXPECT_EQ(script.sendCalls, c.sends.size()) << c.name;
        EXPECT_EQ(script.writeCalls, c.writes.size()) << c.name;
        EXPECT_EQ(script.pollCalls, c.polls.size()) << c.name;
    }
}

// In a child with an alarm, so that a writer that blocks for good ends the child, not the test
// program: whether a one-byte write to `fd` gives up in time.
void expectGivesUpInTime(int fd, const char* kind) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(5);
        const std::uint8_t answer = 0x50;
        ::_exit(scandeck::writeAll(fd, &answer, 1) ? 1 : 0);
    }
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(WIFEXITED(status)) << kind << ": the writer blocked until the alarm";
    EXPECT_EQ(WEXITSTATUS(status), 0) << kind << ": the writer said it had written";
    EXPECT_LT(waited, std::chrono::seconds(2)) << kind;
}

// Fills `fd` as a peer that sends requests but never reads its answers would.
void fill(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    ASSERT_EQ(::fcntl(fd, F_SETFL, flags | O_NONBLOCK), 0);
    const std::vector<char> block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ASSERT_EQ(::fcntl(fd, F_SETFL, flags), 0);
}

TEST(BoundedWrite, EndsWithinItsBoundWhenThePeerHasStoppedReading) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    fill(pipeEnds[1]);
    expectGivesUpInTime(pipeEnds[1], "pipe");
    int socketEnds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, socketEnds), 0);
    fill(socketEnds[1]);
    expectGivesUpInTime(socketEnds[1], "socket pair");
    for (const int fd : {pipeEnds[0], pipeEnds[1], socketEnds[0], socketEnds[1]}) {
        ::close(fd);
    }
}

TEST(BoundedWrite, AClosedPeerIsAFailureAndNoSignal) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    ::close(ends[0]);
    const std::uint8_t answer = 0x50;
    EXPECT_FALSE(scandeck::writeAll(ends[1], &answer, 1));
    ::close(ends[1]);
}

} // namespace
