/*
 * Checks the arithmetic behind the poll timer without a window or a running timer.
 * parsePollInterval() turns the field text into an unsigned 32-bit number of milliseconds, and
 * PollCountdown cuts that into runs that fit the timer's int. A caller starts a run of nextRun()
 * ms and calls runEnded() when it is over, which returns true once the whole interval has passed.
 */
#include "PollInterval.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using scandeck::PollCountdown;

namespace {

struct IntervalCase {
    std::string text;
    bool valid;
    std::optional<std::uint32_t> interval; // no value: the interval stays
};

// Negative numbers wrap to unsigned: -1 becomes 4294967295. Empty text is valid but carries no
// value, unlike '0', and leading spaces are accepted where trailing ones are not.
TEST(PollInterval, ParsesTheFieldText) {
    const std::vector<IntervalCase> cases = {
        {"", true, std::nullopt},
        {"x", false, std::nullopt},
        {"12 ", false, std::nullopt},
        {"0", true, 0u},
        {"1000", true, 1000u},
        {"1", true, 1u},
        {"-1", true, 4294967295u},
        {"$10", true, 16u},
        {"0x10", true, 16u},
        {"  25", true, 25u},
        {"-2147483648", true, 0x80000000u},
    };
    for (const IntervalCase& c : cases) {
        SCOPED_TRACE("text '" + c.text + "'");
        const auto interval = scandeck::parsePollInterval(c.text);
        if (!c.valid) {
            ASSERT_FALSE(interval.ok()) << "no error";
            EXPECT_EQ(interval.error(), "'" + c.text + "' is not a valid integer value");
            continue;
        }
        ASSERT_TRUE(interval.ok()) << interval.error();
        EXPECT_EQ(*interval, c.interval);
    }
}

// Runs the countdown until it completes, returning the timer runs it asked for.
std::vector<int> runsOfOneInterval(PollCountdown& countdown) {
    // The longest interval needs three runs, so the limit of 10 just keeps a countdown that fails
    // to complete from looping forever.
    std::vector<int> runs;
    do {
        runs.push_back(countdown.nextRun());
    } while (!countdown.runEnded() && runs.size() < 10);
    return runs;
}

// 0x80000000 is one more than the largest run, hence a second run of 1 ms; 0xFFFFFFFF is twice the
// largest run plus 1.
TEST(PollCountdown, SplitsLongIntervalsIntoTimerRuns) {
    constexpr int kMax = PollCountdown::kMaxRunMs;
    const std::vector<std::pair<std::uint32_t, std::vector<int>>> cases = {
        {1000u, {1000}},
        {1u, {1}},
        {0x7FFFFFFFu, {kMax}},
        {0x80000000u, {kMax, 1}},
        {0xFFFFFFFFu, {kMax, kMax, 1}},
    };
    for (const auto& [interval, runs] : cases) {
        SCOPED_TRACE(interval);
        PollCountdown countdown;
        countdown.setInterval(interval);
        EXPECT_EQ(runsOfOneInterval(countdown), runs);
        EXPECT_EQ(runsOfOneInterval(countdown), runs) << "the next interval starts afresh";
    }
}

TEST(PollCountdown, ANewIntervalStartsItsCountAfresh) {
    PollCountdown countdown;
    countdown.setInterval(0xFFFFFFFFu);
    EXPECT_FALSE(countdown.runEnded());
    countdown.setInterval(0xFFFFFFFEu);
    EXPECT_EQ(countdown.nextRun(), PollCountdown::kMaxRunMs);
    countdown.setInterval(0);
    EXPECT_EQ(countdown.nextRun(), 0);
}

} // namespace
