/*
 * Parses the typed poll interval and splits long intervals into timer runs that fit an int.
 */
#include "PollInterval.h"

#include "StrToInt.h"

#include <algorithm>

namespace scandeck {

Result<std::optional<std::uint32_t>> parsePollInterval(std::string_view text) {
    if (text.empty()) {
        return std::optional<std::uint32_t>();
    }
    const Result<std::int32_t> interval = StrToInt(text);
    if (!interval) {
        return interval.failure();
    }
    return std::optional<std::uint32_t>(static_cast<std::uint32_t>(*interval));
}

void PollCountdown::setInterval(std::uint32_t intervalMs) {
    m_interval = intervalMs;
    restart();
}

int PollCountdown::nextRun() const {
    return static_cast<int>(std::min<std::uint64_t>(m_remaining, kMaxRunMs));
}

bool PollCountdown::runEnded() {
    // An interval of 4294967295 ms takes runs of 2147483647, 2147483647 and 1 ms, and only the
    // last returns true. With interval 0 it returns true at once.
    m_remaining -= static_cast<std::uint64_t>(nextRun());
    if (m_remaining > 0) {
        return false;
    }
    restart();
    return true;
}

} // namespace scandeck
