// The helper client against stand-in helpers that refuse, stay silent, stop answering or die.

#include "SmallPort.h"

#include "TaskFile.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using scandeck::TSmallPort;

constexpr std::uint16_t kStatusPort = 0x177;
constexpr std::uint16_t kDataPort = 0x170;

const scandeck::SmallPortTimeouts kQuick{300ms, 100ms, 50ms};

TSmallPort stubPort(const std::string& mode) {
    return TSmallPort({PORT_HELPER_STUB, mode, "1234", "1", "2", "3", "4", "5", "6", "50"}, kQuick);
}

bool noChildLeft() {
    errno = 0;
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

class SmallPortTest : public ::testing::Test {
protected:
    // A write to a dead helper must not end the editor; make sure SIGPIPE would.
    void SetUp() override { m_previous = std::signal(SIGPIPE, SIG_DFL); }
    void TearDown() override { std::signal(SIGPIPE, m_previous); }

private:
    void (*m_previous)(int) = nullptr;
};

TEST_F(SmallPortTest, FailingHelpersLeaveReadsAtZeroAfterABoundedWait) {
    struct Case {
        const char* mode;
        int goodReads; // reads that are answered before the failure
        std::chrono::milliseconds pauseBeforeFailure;
        std::chrono::milliseconds longestFailingRead;
    };
    const Case cases[] = {
        {"silent", 0, 0ms, 600ms},         // never writes its first line
        {"mute", 0, 0ms, 400ms},           // says OK, never answers
        {"die-on:3", 3, 0ms, 200ms},       // dies when the fourth request arrives
        {"exit-after:3", 3, 150ms, 200ms}, // dead before the fourth request is written
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto reader = stubPort(c.mode);
        EXPECT_TRUE(reader.OpenDriver());
        for (int i = 0; i < c.goodReads; ++i) {
            EXPECT_EQ(reader.ReadByte(kStatusPort), 0x50);
        }
        std::this_thread::sleep_for(c.pauseBeforeFailure);
        const auto start = Clock::now();
        EXPECT_EQ(reader.ReadByte(kStatusPort), 0);
        EXPECT_LT(Clock::now() - start, c.longestFailingRead);

        const auto afterFailure = Clock::now();
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(reader.ReadByte(kStatusPort), 0);
            EXPECT_EQ(reader.ReadWord(kDataPort), 0);
        }
        EXPECT_LT(Clock::now() - afterFailure, 20ms) << "later reads must not wait";
        EXPECT_TRUE(noChildLeft()) << "the failed helper is ended and reaped";
    }
}

TEST_F(SmallPortTest, MissingHelperReadsZero) {
    TSmallPort reader({"/nonexistent/scandeck-ports"}, kQuick);
    EXPECT_FALSE(reader.OpenDriver());
    EXPECT_EQ(reader.ReadByte(kStatusPort), 0);
    EXPECT_EQ(reader.ReadWord(kDataPort), 0);
}

TEST_F(SmallPortTest, WordReadOffTheDataPortGivesZeroAndKeepsTheHelperInStep) {
    auto reader = stubPort("ok");
    reader.OpenDriver();
    EXPECT_EQ(reader.ReadWord(0x171), 0);
    EXPECT_EQ(reader.ReadWord(kStatusPort), 0);
    EXPECT_EQ(reader.ReadByte(kStatusPort), 0x50);
    EXPECT_EQ(reader.ReadWord(kDataPort), 0x1234);
}

TEST_F(SmallPortTest, CloseDriverEndsEvenAHelperThatIgnoresItsInput) {
    for (const char* mode : {"ok", "silent", "mute"}) {
        SCOPED_TRACE(mode);
        auto reader = stubPort(mode);
        reader.OpenDriver();
        const auto start = Clock::now();
        reader.CloseDriver();
        EXPECT_LT(Clock::now() - start, 300ms);
        EXPECT_TRUE(noChildLeft());
        EXPECT_EQ(reader.ReadByte(kStatusPort), 0);
    }
}

TEST_F(SmallPortTest, OpenDriverDoesNotWaitForTheHelper) {
    auto reader = stubPort("silent");
    const auto start = Clock::now();
    EXPECT_TRUE(reader.OpenDriver());
    EXPECT_LT(Clock::now() - start, 100ms);
}

} // namespace
