// The protocol's writer against scripted system calls and against a peer that reads nothing.

#include "BoundedWrite.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// What the scripted poll and write answer, call by call; past the end of its script a call
// fails with EIO, so that a writer that would spin comes to an end in the test.
struct Script {
    std::vector<int> polls;      // poll results: 1 ready, 0 timed out, -1 EINTR
    std::vector<ssize_t> writes; // write results: bytes taken, or -1 with EINTR
    std::size_t pollCalls = 0;
    std::size_t writeCalls = 0;
    std::string written;
};
Script* g_script = nullptr;

int scriptedPoll(pollfd* fds, nfds_t, int) {
    Script& s = *g_script;
    const int result = s.pollCalls < s.polls.size() ? s.polls[s.pollCalls] : -1;
    ++s.pollCalls;
    fds[0].revents = result > 0 ? POLLOUT : 0;
    errno = result < 0 ? (s.pollCalls <= s.polls.size() ? EINTR : EIO) : 0;
    return result;
}

ssize_t scriptedWrite(int, const void* data, std::size_t size) {
    Script& s = *g_script;
    const ssize_t result = s.writeCalls < s.writes.size() ? s.writes[s.writeCalls] : -1;
    ++s.writeCalls;
    errno = result < 0 ? (s.writeCalls <= s.writes.size() ? EINTR : EIO) : 0;
    if (result > 0) {
        s.written.append(static_cast<const char*>(data),
                         std::min(size, static_cast<std::size_t>(result)));
    }
    return result;
}

TEST(BoundedWrite, GivesUpOnAWriteThatTakesNothingOrAPeerThatMakesNoRoom) {
    struct Case {
        const char* name;
        std::vector<int> polls;
        std::vector<ssize_t> writes;
        bool written;
        std::size_t writeCalls;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"all at once", {1}, {3}, true, 1, "abc"},
        {"a byte at a time", {1, 1, 1}, {1, 1, 1}, true, 3, "abc"},
        {"interrupted write, then all", {1, 1}, {-1, 3}, true, 2, "abc"},
        {"interrupted wait, then all", {-1, 1}, {3}, true, 1, "abc"},
        {"a write that takes nothing", {1, 1, 1}, {0, 0, 0}, false, 1, ""},
        {"a write that takes nothing after a part", {1, 1, 1}, {1, 0, 0}, false, 2, "a"},
        {"the peer makes no room", {0, 1}, {3}, false, 0, ""},
        {"the peer stops reading after a part", {1, 0}, {2, 1}, false, 1, "ab"},
    };
    for (const auto& c : cases) {
        Script script{c.polls, c.writes, 0, 0, {}};
        g_script = &script;
        const std::string data = "abc";
        const bool written =
            scandeck::writeAll(7, reinterpret_cast<const std::uint8_t*>(data.data()), data.size(),
                               {scriptedWrite, scriptedPoll});
        g_script = nullptr;
        EXPECT_EQ(written, c.written) << c.name;
        EXPECT_EQ(script.writeCalls, c.writeCalls) << c.name;
        EXPECT_EQ(script.written, c.bytes) << c.name;
    }
}

TEST(BoundedWrite, EndsWithinItsBoundWhenThePeerHasStoppedReading) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Fill the pipe as a peer that sends requests but never reads its answers would.
    const int flags = ::fcntl(ends[1], F_GETFL);
    ASSERT_EQ(::fcntl(ends[1], F_SETFL, flags | O_NONBLOCK), 0);
    const std::vector<char> block(4096, 'x');
    while (::write(ends[1], block.data(), block.size()) > 0) {
    }
    ASSERT_EQ(::fcntl(ends[1], F_SETFL, flags), 0);

    // In a child with an alarm, so that a writer that blocks for good ends the child, not the
    // test program.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(5);
        const std::uint8_t answer = 0x50;
        ::_exit(scandeck::writeAll(ends[1], &answer, 1) ? 1 : 0);
    }
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(WIFEXITED(status)) << "the writer blocked until the alarm";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the writer said it had written into a full pipe";
    EXPECT_LT(waited, std::chrono::seconds(2));
    ::close(ends[0]);
    ::close(ends[1]);
}

} // namespace
