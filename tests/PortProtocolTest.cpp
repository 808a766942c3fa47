// The helper's request loop, fed through real pipes, with a register file that records reads.

#include "PortServe.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using scandeck::ServeEnd;

// Keeps each read as a letter and an offset, such as "B7" or "W0", in call order. A test can so
// tell a request that was refused before the register was touched from one that was read and then
// not answered.
class RecordingSource : public scandeck::PortSource {
public:
    std::uint8_t readByte(std::uint8_t offset) override {
        m_reads.push_back("B" + std::to_string(offset));
        // The value carries the offset, so an answer shows which register it came from: offset 7
        // gives 0xA7, offset 0 gives 0xA0.
        return static_cast<std::uint8_t>(0xA0 + offset);
    }
    std::uint16_t readWord(std::uint8_t offset) override {
        m_reads.push_back("W" + std::to_string(offset));
        // The two halves differ, so the answer shows the byte order on the wire. The cases below
        // expect 0x34 first and then 0x12.
        return 0x1234;
    }
    std::vector<std::string> m_reads;
};

struct Served {
    ServeEnd end;
    std::string answers;
    std::vector<std::string> reads;
};

// Runs the loop over `requests`, written ahead into a pipe whose writing end is then closed.
Served serve(const std::string& requests) {
    int in[2];
    int out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    // Nobody reads the pipe yet, so the requests must fit its buffer or this write would block for
    // good. The same holds for the answers, which are collected after the loop has returned.
    EXPECT_EQ(::write(in[1], requests.data(), requests.size()),
              static_cast<ssize_t>(requests.size()));
    ::close(in[1]);
    RecordingSource source;
    const ServeEnd end = scandeck::servePortRequests(in[0], out[1], source);
    ::close(in[0]);
    ::close(out[1]);
    std::string answers;
    char buffer[64];
    // Reading ends at zero, which a pipe gives once its writing end is closed and its bytes are
    // used up. With out[1] still open here, the last read would wait forever.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
        answers.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    return {end, answers, source.m_reads};
}

// A request is two bytes, a kind and an offset. The cases pin both ways out: input that ends, even
// in the middle of a request, is EndOfInput, while a wrong kind or offset is BadRequest. What came
// before the bad request stays answered, and nothing after it is read.
TEST(PortProtocol, AnswersRequestsUntilTheInputEndsOrOneBreaksTheProtocol) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string requests;
        ServeEnd end;
        std::string answers;
        std::vector<std::string> reads;
    };
    // The s suffix keeps zero bytes in the strings: "B\0" without it would end after the B. In the
    // case of offset 8 the literal is split because a B straight after \x08 would be taken as one
    // more hex digit of the escape.
    const std::vector<Case> cases = {
        {"a full poll",
         "B\7B\6B\5B\4B\3B\2B\1W\0"s,
         ServeEnd::EndOfInput,
         "\xA7\xA6\xA5\xA4\xA3\xA2\xA1\x34\x12"s,
         {"B7", "B6", "B5", "B4", "B3", "B2", "B1", "W0"}},
        {"byte at offset 0", "B\0"s, ServeEnd::EndOfInput, "\xA0"s, {"B0"}},
        {"no requests", "", ServeEnd::EndOfInput, "", {}},
        {"request cut short", "B\7B"s, ServeEnd::EndOfInput, "\xA7"s, {"B7"}},
        {"word at offset 1", "B\7W\1B\7"s, ServeEnd::BadRequest, "\xA7"s, {"B7"}},
        {"word at offset 7", "W\7"s, ServeEnd::BadRequest, "", {}},
        {"byte at offset 8",
         "B\7B\x08"s
         "B\7"s,
         ServeEnd::BadRequest,
         "\xA7"s,
         {"B7"}},
        {"byte at offset 255", "B\xFF"s, ServeEnd::BadRequest, "", {}},
        {"unknown request", "X\0B\7"s, ServeEnd::BadRequest, "", {}},
        {"lower-case kind", "b\7"s, ServeEnd::BadRequest, "", {}},
        {"a write request", "O\7"s, ServeEnd::BadRequest, "", {}},
    };
    for (const auto& c : cases) {
        const Served served = serve(c.requests);
        EXPECT_EQ(served.end, c.end) << c.name;
        EXPECT_EQ(served.answers, c.answers) << c.name;
        EXPECT_EQ(served.reads, c.reads) << c.name;
    }
}

} // namespace

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// One record of what happened, in order: "check", register reads ("B7", "W0") and the clock.
struct Recheck {
    std::vector<std::string> events;
    // This clock moves only when a check or a register read moves it, so the age of a check at
    // each step is exact and does not depend on how fast the test runs.
    Clock::time_point now = Clock::time_point{} + 100s;
    std::string refusal;                // non-empty: the check fails with it
    Clock::duration checkTakes = 0s;    // how far a check moves the clock
    Clock::duration eachReadTakes = 0s; // how far a register read moves the clock
};

class TimedSource : public scandeck::PortSource {
public:
    explicit TimedSource(Recheck& state) : m_state(state) {}
    std::uint8_t readByte(std::uint8_t offset) override {
        record("B" + std::to_string(offset));
        return static_cast<std::uint8_t>(0xA0 + offset);
    }
    std::uint16_t readWord(std::uint8_t offset) override {
        record("W" + std::to_string(offset));
        return 0x1234;
    }

private:
    // The clock moves after the read is noted, so the time a read takes counts against the next
    // request and not against itself.
    void record(std::string read) {
        m_state.events.push_back(std::move(read));
        m_state.now += m_state.eachReadTakes;
    }
    Recheck& m_state;
};

struct Checked {
    scandeck::ServeOutcome outcome;
    std::string answers;
};

// Serves `requests` with the last check made `age` before the clock's time. The requests are
// there from the start, or, with `later`, come after a pause in which the loop waits idle.
Checked serveChecked(const std::string& requests, Recheck& state, Clock::duration age,
                     bool later = false) {
    int in[2];
    int out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    // The sender closes the writing end after its one write, which lets the loop see the end of
    // the input. It works on references to this function's locals, so it has to be joined before
    // they go.
    std::thread sender([&] {
        if (later) {
            std::this_thread::sleep_for(200ms);
        }
        EXPECT_EQ(::write(in[1], requests.data(), requests.size()),
                  static_cast<ssize_t>(requests.size()));
        ::close(in[1]);
    });
    // Joining here puts the requests and the end of the input into the pipe before the loop
    // starts, so the loop has no idle wait in which it could make a check of its own.
    if (!later) {
        sender.join();
    }
    scandeck::ChannelRecheck recheck;
    recheck.check = [&state]() -> scandeck::Status {
        state.events.push_back("check");
        // Time passes before the result is given, as with a slow check. A check of 1500 ms that
        // passes is thus already 1500 ms old, counted from its start, when the loop gets its
        // answer.
        state.now += state.checkTakes;
        if (!state.refusal.empty()) {
            return scandeck::failure(state.refusal);
        }
        return {};
    };
    recheck.now = [&state] { return state.now; };
    recheck.lastCheck = state.now - age;
    TimedSource source(state);
    Checked checked{scandeck::servePortRequests(in[0], out[1], source, recheck), {}};
    // Still joinable only in the `later` case. The loop may have ended while the sender was
    // asleep, so the join comes before in[0] is closed: a write into a pipe without a reader would
    // raise SIGPIPE. Destroying a joinable thread would also end the program.
    if (sender.joinable()) {
        sender.join();
    }
    ::close(in[0]);
    ::close(out[1]);
    char buffer[64];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
        checked.answers.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    return checked;
}

// The limit is exclusive: 999 ms still serves, 1 s does not. In the last case B7 is read at 500 ms
// and B6 at 800 ms. That leaves the check 1100 ms old, so a new one comes before W0, in the middle
// of the poll.
TEST(PortProtocolRecheck, ReadsARegisterOnlyOnACheckLessThanASecondOld) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        Clock::duration age;
        Clock::duration eachReadTakes;
        std::vector<std::string> events;
        std::string answers;
    };
    const std::vector<Case> cases = {
        {"fresh check", 999ms, 0s, {"B7", "B6", "W0"}, "\xA7\xA6\x34\x12"s},
        {"check exactly a second old", 1s, 0s, {"check", "B7", "B6", "W0"}, "\xA7\xA6\x34\x12"s},
        {"stale check", 5s, 0s, {"check", "B7", "B6", "W0"}, "\xA7\xA6\x34\x12"s},
        {"the check ages during the poll",
         500ms,
         300ms,
         {"B7", "B6", "check", "W0"},
         "\xA7\xA6\x34\x12"s},
    };
    for (const auto& c : cases) {
        Recheck state;
        state.eachReadTakes = c.eachReadTakes;
        const Checked served = serveChecked("B\7B\6W\0"s, state, c.age);
        EXPECT_EQ(served.outcome.end, ServeEnd::EndOfInput) << c.name;
        EXPECT_EQ(state.events, c.events) << c.name;
        EXPECT_EQ(served.answers, c.answers) << c.name;
    }
}

// With 100 ms for each read, the second case reads B7 at 800 ms and B6 at 900 ms. At 1000 ms the
// check is due and refuses, so the two bytes already sent stay the whole answer. In the third case
// the check itself passes but is 1500 ms old by then, and no register is read on it.
TEST(PortProtocolRecheck, AFailedCheckEndsTheLoopWithItsReasonAndNoFurtherByte) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        Clock::duration age;
        std::string refusal;
        Clock::duration checkTakes;
        std::vector<std::string> events;
        std::string answers;
        std::string reason;
    };
    const std::string driven = "channel 0000:00:01.1/1 is driven by kernel driver ata_piix";
    const std::vector<Case> cases = {
        {"taken before the first request", 2s, driven, 0s, {"check"}, "", driven},
        {"taken in the middle of a poll",
         800ms,
         driven,
         200ms,
         {"B7", "B6", "check"},
         "\xA7\xA6"s,
         driven},
        {"a check that takes longer than a second",
         2s,
         "",
         1500ms,
         {"check"},
         "",
         "checking the channel took longer than the helper may serve on one check"},
    };
    for (const auto& c : cases) {
        Recheck state;
        state.refusal = c.refusal;
        state.checkTakes = c.checkTakes;
        state.eachReadTakes = 100ms;
        const Checked served = serveChecked("B\7B\6B\5B\4"s, state, c.age);
        EXPECT_EQ(served.outcome.end, ServeEnd::ChannelLost) << c.name;
        EXPECT_EQ(served.outcome.reason, c.reason) << c.name;
        EXPECT_EQ(state.events, c.events) << c.name;
        EXPECT_EQ(served.answers, c.answers) << c.name;
    }
}

// The pause is in real time while the fake clock stands still, so the age stays what the case
// gives, 600 or 400 ms. Both ages are below the one second that a waiting request needs, so a
// "check" event can only come from the idle wait.
TEST(PortProtocolRecheck, WhileWaitingForARequestTheLoopChecksAgainAfterHalfASecond) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        Clock::duration age;
        std::string refusal;
        ServeEnd end;
        std::vector<std::string> events;
        std::string answers;
    };
    const std::string driven = "channel 0000:00:01.1/1 is driven by kernel driver ata_piix";
    // In the last case a check would be refused. That the loop still answers and ends with
    // EndOfInput shows that none was made.
    const std::vector<Case> cases = {
        // The request that follows finds a fresh check and needs none of its own.
        {"the idle check spares the request one",
         600ms,
         "",
         ServeEnd::EndOfInput,
         {"check", "B7"},
         "\xA7"s},
        {"a channel taken meanwhile ends the loop before the request",
         600ms,
         driven,
         ServeEnd::ChannelLost,
         {"check"},
         ""},
        {"a check younger than half a second is kept",
         400ms,
         driven,
         ServeEnd::EndOfInput,
         {"B7"},
         "\xA7"s},
    };
    for (const auto& c : cases) {
        Recheck state;
        state.refusal = c.refusal;
        const Checked served = serveChecked("B\7"s, state, c.age, true);
        EXPECT_EQ(served.outcome.end, c.end) << c.name;
        EXPECT_EQ(state.events, c.events) << c.name;
        EXPECT_EQ(served.answers, c.answers) << c.name;
        if (c.end == ServeEnd::ChannelLost) {
            EXPECT_EQ(served.outcome.reason, c.refusal) << c.name;
        }
    }
}

// A word at offset 3 is not allowed. The check is 5 s old and would be due before a read, so the
// empty event list shows that the request is judged first.
TEST(PortProtocolRecheck, ABadRequestEndsTheLoopBeforeAnyCheck) {
    using namespace std::string_literals;
    Recheck state;
    const Checked served = serveChecked("W\3"s, state, 5s);
    EXPECT_EQ(served.outcome.end, ServeEnd::BadRequest);
    EXPECT_TRUE(state.events.empty());
}

// The first read succeeds and later ones fail, yet readByte returns 0 each time. The value cannot
// tell them apart, so the loop has to ask lastRead before it answers.
class FailingSource : public scandeck::PortSource {
public:
    std::uint8_t readByte(std::uint8_t) override {
        m_lastRead = ++m_reads > 1
                         ? scandeck::Status(scandeck::failure("the register file went away"))
                         : scandeck::Status();
        return 0;
    }
    std::uint16_t readWord(std::uint8_t) override { return 0; }
    scandeck::Status lastRead() const override { return m_lastRead; }

private:
    int m_reads = 0;
    scandeck::Status m_lastRead;
};

TEST(PortProtocolRecheck, AReadThatFailsIsNotAnsweredAsZero) {
    using namespace std::string_literals;
    int in[2];
    int out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    const std::string requests = "B\7B\7B\7"s;
    ASSERT_EQ(::write(in[1], requests.data(), requests.size()), 6);
    ::close(in[1]);
    FailingSource source;
    scandeck::ChannelRecheck recheck;
    const auto outcome = scandeck::servePortRequests(in[0], out[1], source, recheck);
    ::close(out[1]);
    char buffer[8];
    // The buffer has room for more than the three possible answers, so a zero sent for a failed
    // read would raise the count above 1.
    EXPECT_EQ(::read(out[0], buffer, sizeof buffer), 1) << "only the first read is answered";
    EXPECT_EQ(outcome.end, ServeEnd::ReadFailed);
    EXPECT_EQ(outcome.reason, "the register file went away");
    ::close(in[0]);
    ::close(out[0]);
}

TEST(PortProtocolRecheck, AClosedPeerEndsTheLoopWithoutASignal) {
    using namespace std::string_literals;
    int in[2];
    int out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    ASSERT_EQ(::write(in[1], "B\7", 2), 2);
    ::close(in[1]);
    ::close(out[0]);
    // Writing into the closed pipe would raise SIGPIPE and end this test program.
    Recheck state;
    TimedSource source(state);
    scandeck::ChannelRecheck recheck;
    EXPECT_EQ(scandeck::servePortRequests(in[0], out[1], source, recheck).end,
              ServeEnd::OutputFailed);
    ::close(in[0]);
    ::close(out[1]);
}

} // namespace

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The loop's world when its process is stopped for ten seconds right after one of its clock
// reads, and a driver takes the channel meanwhile; the kill timer is played by the fake too.
struct StoppedOnce {
    Clock::time_point origin = Clock::time_point{} + 100s;
    // Members are initialised in the order of their declaration, so `origin` has to stay above
    // `now`.
    Clock::time_point now = origin;
    int clockReads = 0;
    int stopAfter = 0; // the clock read after which the process stops; 0: never
    bool taken = false;
    // Empty until the first `passed` call. A stop before that cannot kill the process, so the next
    // check has to catch it.
    std::optional<Clock::time_point> killAt;
    std::vector<std::string> events; // "arm <ms from origin>", "check", "stop", reads
};

struct Killed {}; // the process ended by the timer's SIGKILL: nothing of it runs any more

class StoppableSource : public scandeck::PortSource {
public:
    explicit StoppableSource(StoppedOnce& state) : m_state(state) {}
    std::uint8_t readByte(std::uint8_t offset) override {
        record("B" + std::to_string(offset));
        return 0x50;
    }
    std::uint16_t readWord(std::uint8_t offset) override {
        record("W" + std::to_string(offset));
        return 0;
    }

private:
    void record(std::string read) {
        m_state.events.push_back(std::move(read));
        m_state.now += 100ms;
    }
    StoppedOnce& m_state;
};

// Serves five requests with the caller's check 900 ms old; the kill timer is armed by the loop
// at each passed check, for kKillAfterCheck after the check began.
using scandeck::portprotocol::kKillAfterCheck;

scandeck::ServeOutcome serveStoppable(StoppedOnce& state) {
    int in[2];
    int out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    // The length is given because the last offset is a zero byte, at which a plain C string would
    // end, one byte short.
    const std::string requests("B\7B\6B\5B\4W\0", 10);
    EXPECT_EQ(::write(in[1], requests.data(), requests.size()), 10);
    ::close(in[1]);
    scandeck::ChannelRecheck recheck;
    recheck.check = [&state]() -> scandeck::Status {
        state.events.push_back("check");
        state.now += 50ms;
        return state.taken ? scandeck::Status(scandeck::failure("driven by ata_piix"))
                           : scandeck::Status();
    };
    // Called with the time the check began, not the time it passed. Each call replaces the earlier
    // deadline, so a newer check moves the kill further off.
    recheck.passed = [&state](Clock::time_point start) -> scandeck::Status {
        state.events.push_back(
            "arm " + std::to_string(
                         std::chrono::duration_cast<std::chrono::milliseconds>(start - state.origin)
                             .count()));
        state.killAt = start + kKillAfterCheck;
        return {};
    };
    recheck.now = [&state] {
        // The caller gets the time from before the stop. This is the hardest moment for the loop:
        // it goes on believing the check is fresh, and the ten lost seconds show only at its next
        // clock read.
        const Clock::time_point read = state.now;
        if (++state.clockReads == state.stopAfter) {
            state.events.push_back("stop");
            state.now += 10s;
            state.taken = true;
            // A timer that ran out during the stop ends the process before it runs another
            // instruction. The exception stands for that by leaving the loop from inside its clock
            // read.
            if (state.killAt && *state.killAt <= state.now) {
                throw Killed{};
            }
        }
        return read;
    };
    recheck.lastCheck = state.origin - 900ms;
    StoppableSource source(state);
    // This value stays if the exception skips the assignment below. Its reason "killed" is what
    // the last test goes by, since EndOfInput alone could also be a normal end.
    scandeck::ServeOutcome outcome{ServeEnd::EndOfInput, "killed"};
    try {
        outcome = scandeck::servePortRequests(in[0], out[1], source, recheck);
    } catch (const Killed&) {
    }
    ::close(in[0]);
    ::close(out[0]);
    ::close(out[1]);
    return outcome;
}

TEST(PortProtocolStopped, EveryCheckArmsTheKillTimerBeforeARegisterIsReadOnIt) {
    StoppedOnce state;
    const auto outcome = serveStoppable(state);
    EXPECT_EQ(outcome.end, ServeEnd::EndOfInput);
    // The caller's check is armed first, at -900. B7 moves the clock to 100 ms, where that check
    // is 1000 ms old, so a new one begins there and is armed as 100 although it passes at 150. The
    // remaining reads start at 150, 250, 350 and 450 ms, well within its second.
    EXPECT_EQ(state.events, (std::vector<std::string>{"arm -900", "B7", "check", "arm 100", "B6",
                                                      "B5", "B4", "W0"}));
}

// Stopped after any of its clock reads, with the channel taken meanwhile, the loop reads no
// register again: either a check after the stop refuses, or the timer ended the process.
TEST(PortProtocolStopped, AfterAStopAtAnyClockReadNoRegisterIsReadOnTheTakenChannel) {
    // A run without a stop counts the clock reads, so the loop below can stop at each of them in
    // turn. Up to its stop each run takes the same path, as the fake clock depends on nothing
    // outside. A count of zero would let the test pass without trying anything.
    StoppedOnce unstopped;
    (void)serveStoppable(unstopped);
    ASSERT_GT(unstopped.clockReads, 0);
    for (int stopAfter = 1; stopAfter <= unstopped.clockReads; ++stopAfter) {
        StoppedOnce state;
        state.stopAfter = stopAfter;
        const auto outcome = serveStoppable(state);
        const auto stop = std::find(state.events.begin(), state.events.end(), "stop");
        ASSERT_NE(stop, state.events.end()) << "clock read " << stopAfter;
        // The first letter is enough to tell the events apart: register reads begin with B or W,
        // the others with "stop", "check" or "arm".
        for (auto event = stop; event != state.events.end(); ++event) {
            EXPECT_NE(event->at(0), 'B') << "clock read " << stopAfter << ": " << *event;
            EXPECT_NE(event->at(0), 'W') << "clock read " << stopAfter << ": " << *event;
        }
        const bool killed = outcome.reason == "killed";
        EXPECT_TRUE(killed || outcome.end == ServeEnd::ChannelLost)
            << "clock read " << stopAfter << ": " << outcome.reason;
    }
}

} // namespace
