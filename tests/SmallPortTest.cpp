// The helper client against stand-in helpers that refuse, stay silent, stop answering or die.

#include "SmallPort.h"

#include "PortProtocol.h"
#include "TaskFile.h"
#include "TempFolder.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using scandeck::AccessOffCause;
using scandeck::PortAccessState;
using scandeck::TSmallPort;

using scandeck::portprotocol::kLongestFirstLine;
using scandeck::portprotocol::kRefusalPrefix;

// Both ports lie on the channel at the secondary base. The data port is the one that answers word
// reads; the status port is read as a byte.
constexpr std::uint16_t kDataPort = scandeck::taskfile::kSecondaryBase + scandeck::taskfile::kData;
constexpr std::uint16_t kStatusPort =
    scandeck::taskfile::kSecondaryBase + scandeck::taskfile::kStatus;

// Short waits keep the failing cases quick. The three add up to 450 ms, below the 600 ms that the
// slowest failing read in the first test may take; longer waits here would need longer bounds
// there.
const scandeck::SmallPortTimeouts kQuick{300ms, 100ms, 50ms};

// A port whose helper is the stub in the given mode. The numbers after the mode are hexadecimal:
// the word for the data port, six register bytes and the status, so a good status read gives 0x50
// and a good word read 0x1234. The helper does not run before OpenDriver().
TSmallPort stubPort(const std::string& mode) {
    return TSmallPort({PORT_HELPER_STUB, mode, "1234", "1", "2", "3", "4", "5", "6", "50"}, kQuick);
}

bool noChildLeft() {
    errno = 0;
    // ECHILD means that the process has no children at all. A result of 0 would mean a child still
    // running, and a process number one that had ended without being reaped; both make this false.
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// How many descriptors this process has open (the listing's own included, the same each time).
std::size_t openDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// Restores the default SIGPIPE action for the length of a test, so that a careless write to a dead
// helper would end the whole test program, and puts the earlier handler back afterwards.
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
    // The number in a mode is the count of requests served before the failure: with die-on:3 three
    // reads give 0x50 and the fourth gives 0.
    const Case cases[] = {
        {"silent", 0, 0ms, 600ms},         // never writes its first line
        {"mute", 0, 0ms, 400ms},           // says OK, never answers
        {"die-on:3", 3, 0ms, 200ms},       // dies when the fourth request arrives
        {"exit-after:3", 3, 150ms, 200ms}, // dead before the fourth request is written
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto reader = stubPort(c.mode);
        // True even for the helper that never speaks: opening reports that the process was
        // started, not that it serves.
        EXPECT_TRUE(reader.OpenDriver());
        for (int i = 0; i < c.goodReads; ++i) {
            EXPECT_EQ(reader.ReadByte(kStatusPort), 0x50);
        }
        // For exit-after:3 the pause lets the helper finish dying, so that the next request is
        // written to a closed socket. The die-on case has no pause, so there the helper dies with
        // the request in hand.
        std::this_thread::sleep_for(c.pauseBeforeFailure);
        const auto start = Clock::now();
        EXPECT_EQ(reader.ReadByte(kStatusPort), 0);
        EXPECT_LT(Clock::now() - start, c.longestFailingRead);

        // Sixteen reads have to fit into 20 ms, while the shortest configured wait is 50 ms, so
        // even one read that waited would break the bound.
        const auto afterFailure = Clock::now();
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(reader.ReadByte(kStatusPort), 0);
            EXPECT_EQ(reader.ReadWord(kDataPort), 0);
        }
        EXPECT_LT(Clock::now() - afterFailure, 20ms) << "later reads must not wait";
        EXPECT_TRUE(noChildLeft()) << "the failed helper is ended and reaped";
    }
}

TEST_F(SmallPortTest, AccessOffSaysWhyInTheHelpersOwnWords) {
    testing_files::TempFolder folder;
    // The file exists but lacks execute permission, which must be told apart from a helper that is
    // not there.
    const std::string notExecutable = folder.write("scandeck-ports", "#!/bin/sh\n");
    ::chmod(notExecutable.c_str(), 0644);
    struct Case {
        std::string mode; // a stub mode, or a program path when it starts with '/'
        int goodReads;
        AccessOffCause cause;
        std::string reason;
    };
    // A first line as long as the bound, and a refusal whose reason alone is longer.
    const std::string longest(kLongestFirstLine - kRefusalPrefix.size(), 'x');
    // The refuse mode shortens this reason so that the line fits: prefix, cut text and "..."
    // together reach the limit, hence the 3 subtracted in the expected text.
    const std::string longReason = "channel 0000:00:01.1/1 is driven by " + std::string(600, 'y');
    const Case cases[] = {
        {"no", 0, AccessOffCause::Refused, "the port helper refused: test channel is busy"},
        {"say:" + std::string(kRefusalPrefix) + longest, 0, AccessOffCause::Refused,
         "the port helper refused: " + longest},
        {"say:" + std::string(kRefusalPrefix) + longest + "x", 0, AccessOffCause::Broken,
         "the port helper's first line is too long"},
        {"refuse:" + longReason, 0, AccessOffCause::Refused,
         "the port helper refused: " +
             longReason.substr(0, kLongestFirstLine - kRefusalPrefix.size() - 3) + "..."},
        {"stop-after:3:channel 0000:00:01.1/1 is driven by ata_piix", 3, AccessOffCause::Withdrawn,
         "the port helper stopped serving: channel 0000:00:01.1/1 is driven by ata_piix"},
        {"stop-after:1", 1, AccessOffCause::Withdrawn,
         "the port helper stopped serving (exit status 3)"},
        {"complain:error while loading shared libraries: libcap.so.2", 0, AccessOffCause::Ended,
         "the port helper ended before it answered: error while loading shared libraries: "
         "libcap.so.2 (exit status 1)"},
        {"die-on:2", 2, AccessOffCause::Ended, "the port helper ended (killed by signal 9)"},
        {"mute", 0, AccessOffCause::NoAnswer, "the port helper did not answer a request in time"},
        {"silent", 0, AccessOffCause::NoAnswer, "the port helper did not answer in time"},
        {"say:HELLO", 0, AccessOffCause::Broken, "the port helper answered \"HELLO\""},
        {"/nonexistent/scandeck-ports", 0, AccessOffCause::Missing,
         "cannot start the port helper /nonexistent/scandeck-ports: No such file or directory"},
        {notExecutable, 0, AccessOffCause::NotPermitted,
         "cannot start the port helper " + notExecutable + ": Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TSmallPort reader = c.mode.front() == '/' ? TSmallPort({c.mode}, kQuick) : stubPort(c.mode);
        reader.OpenDriver();
        // A program that cannot be executed is known to have failed as soon as OpenDriver()
        // returns. The other failures come to light at a read, so until then the state is
        // Starting.
        if (c.cause != AccessOffCause::Missing && c.cause != AccessOffCause::NotPermitted) {
            EXPECT_EQ(reader.accessStatus().state, PortAccessState::Starting);
        }
        for (int i = 0; i < c.goodReads; ++i) {
            EXPECT_EQ(reader.ReadByte(kStatusPort), 0x50);
            // The first answered read turns Starting into On.
            EXPECT_EQ(reader.accessStatus().state, PortAccessState::On);
        }
        EXPECT_EQ(reader.ReadByte(kStatusPort), 0);
        const scandeck::PortAccessStatus status = reader.accessStatus();
        EXPECT_EQ(status.state, PortAccessState::Off);
        EXPECT_EQ(status.cause, c.cause);
        EXPECT_EQ(status.reason, c.reason);
        EXPECT_TRUE(noChildLeft());
        reader.CloseDriver();
        EXPECT_EQ(reader.accessStatus().state, PortAccessState::Closed);
        // Closing wipes the reason along with the state, so an old failure is not shown for a port
        // that is merely closed.
        EXPECT_EQ(reader.accessStatus().reason, "");
    }
}

TEST_F(SmallPortTest, NoDescriptorIsLeftOpenWhicheverWayTheHelperEnds) {
    testing_files::TempFolder folder;
    const std::string notExecutable = folder.write("scandeck-ports", "#!/bin/sh\n");
    ::chmod(notExecutable.c_str(), 0644);
    // Counted after the temporary file has been written, so that what remains is the baseline for
    // all the modes.
    const std::size_t before = openDescriptors();
    for (const std::string& mode : {std::string("ok"), std::string("no"), std::string("die-on:1"),
                                    std::string("/nonexistent/scandeck-ports"), notExecutable}) {
        SCOPED_TRACE(mode);
        {
            TSmallPort reader = mode.front() == '/' ? TSmallPort({mode}, kQuick) : stubPort(mode);
            reader.OpenDriver();
            reader.ReadByte(kStatusPort);
            // The second read matters for die-on:1, which answers the first request and dies at
            // the next; after a single read its helper would still be serving.
            reader.ReadByte(kStatusPort);
            // The allowance of two applies to the "ok" mode, the one still serving after two
            // reads. With the other modes the descriptors must be closed as soon as access is off,
            // before CloseDriver() is called.
            EXPECT_EQ(openDescriptors(),
                      before + (reader.accessStatus().state == PortAccessState::On ? 2u : 0u))
                << "a serving helper holds its socket and its standard error, nothing more";
            reader.CloseDriver();
            EXPECT_EQ(openDescriptors(), before);
        }
        EXPECT_TRUE(noChildLeft());
    }
}

TEST_F(SmallPortTest, ReasonsReachStandardErrorAndTheStatusEscaped) {
    // The %1b and %07 reach the port as real escape and bell bytes. Printed raw, they could
    // retitle or clear a terminal, so they must appear as visible text, both in a refusal and in a
    // withdrawal.
    for (const std::string& mode :
         {"say:" + std::string(kRefusalPrefix) + "chan%1b]0;owned%07 %1b[2Jbusy",
          std::string("stop-after:0:chan%1b[2Jbusy")}) {
        SCOPED_TRACE(mode);
        auto reader = stubPort(mode);
        reader.OpenDriver();
        ::testing::internal::CaptureStderr();
        reader.ReadByte(kStatusPort);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        const std::string reason = reader.accessStatus().reason;
        // Looks for the four visible characters \x1b, where the searches below look for the single
        // raw byte.
        EXPECT_NE(reason.find("chan\\x1b"), std::string::npos) << reason;
        for (const std::string& text : {reason, printed}) {
            EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
            EXPECT_EQ(text.find('\x07'), std::string::npos) << text;
        }
        // Comparing the whole output also shows that the reason is printed once, as one line.
        EXPECT_EQ(printed, "scandeck: port access is off: " + reason + "\n");
    }
}

TEST_F(SmallPortTest, OpeningAgainStartsTheHelperAnewWithItsCurrentCommand) {
    testing_files::TempFolder folder;
    // Refuses at its first start only, as a helper does once the technician has freed the channel.
    const std::string helper = folder.write(
        "scandeck-ports", "#!/bin/sh\nif [ -e " + folder.file("freed") +
                              " ]; then exec " PORT_HELPER_STUB " ok 0 0 0 0 0 0 0 50; fi\n"
                              "touch " +
                              folder.file("freed") + "\nexec " PORT_HELPER_STUB " no\n");
    ::chmod(helper.c_str(), 0755);
    TSmallPort reader({helper}, kQuick);
    reader.OpenDriver();
    EXPECT_EQ(reader.ReadByte(kStatusPort), 0);
    EXPECT_EQ(reader.accessStatus().state, PortAccessState::Off);
    // Opening again is what clears a failure: a fresh helper is started, and the marker file left
    // by the first start makes this one serve.
    reader.OpenDriver();
    EXPECT_EQ(reader.ReadByte(kStatusPort), 0x50);
    EXPECT_EQ(reader.accessStatus().state, PortAccessState::On);
    EXPECT_EQ(reader.accessStatus().reason, "");

    // The new command is just stored; it takes effect at the next OpenDriver(), which replaces the
    // running helper with one that refuses.
    reader.setHelperCommand({PORT_HELPER_STUB, "no"});
    EXPECT_EQ(reader.ReadByte(kStatusPort), 0x50) << "the running helper goes on serving";
    reader.OpenDriver();
    EXPECT_EQ(reader.ReadByte(kStatusPort), 0);
    EXPECT_EQ(reader.accessStatus().cause, AccessOffCause::Refused);
}

TEST_F(SmallPortTest, MissingHelperReadsZero) {
    TSmallPort reader({"/nonexistent/scandeck-ports"}, kQuick);
    // The failed start is already known here, unlike a helper that starts and stays silent, for
    // which OpenDriver() returns true.
    EXPECT_FALSE(reader.OpenDriver());
    EXPECT_EQ(reader.ReadByte(kStatusPort), 0);
    EXPECT_EQ(reader.ReadWord(kDataPort), 0);
}

TEST_F(SmallPortTest, WordReadOffTheDataPortGivesZeroAndKeepsTheHelperInStep) {
    auto reader = stubPort("ok");
    reader.OpenDriver();
    // Neither of these two ports answers word reads. The reads after them must still get their own
    // answers, 0x50 and 0x1234; a reply left unread in the socket would shift each later answer by
    // one.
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
        // The bound is no longer than the longest of the configured waits, so closing cannot sit
        // one out even for a helper that never spoke.
        EXPECT_LT(Clock::now() - start, 300ms);
        EXPECT_TRUE(noChildLeft());
        // A read after closing gives 0 and does not start the helper again.
        EXPECT_EQ(reader.ReadByte(kStatusPort), 0);
    }
}

TEST_F(SmallPortTest, OpenDriverDoesNotWaitForTheHelper) {
    auto reader = stubPort("silent");
    const auto start = Clock::now();
    EXPECT_TRUE(reader.OpenDriver());
    // The silent helper never writes its first line, so waiting for it here would use up a
    // timeout; the editor's window would stand still for as long.
    EXPECT_LT(Clock::now() - start, 100ms);
}

} // namespace
