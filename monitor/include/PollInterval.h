#pragma once

#include "Result.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace scandeck {

/// The poll interval typed in the interval field, in milliseconds: no value for an empty text
/// (the interval stays), otherwise the integer taken as unsigned 32-bit ("-1" is 4294967295).
/// Fails as StrToInt does when the text is no integer.
Result<std::optional<std::uint32_t>> parsePollInterval(std::string_view text);

/// Counts one poll interval down in runs of a timer that holds at most kMaxRunMs, so that
/// intervals beyond a timer's range still last as long as they say.
class PollCountdown {
public:
    /// Longest single timer run, in milliseconds.
    static constexpr int kMaxRunMs = 0x7FFFFFFF;

    /// The interval in milliseconds; 0 means no polls.
    std::uint32_t interval() const { return m_interval; }
    /// Sets the interval and starts its count afresh.
    void setInterval(std::uint32_t intervalMs);
    /// Starts the count of the current interval afresh.
    void restart() { m_remaining = m_interval; }
    /// Length of the next timer run in milliseconds; 0 when the interval is 0.
    int nextRun() const;
    /// One timer run of nextRun() has ended; true when that completed the interval, whose
    /// count then starts afresh.
    bool runEnded();

private:
    std::uint32_t m_interval = 1000;
    std::uint64_t m_remaining = 1000;
};

} // namespace scandeck
