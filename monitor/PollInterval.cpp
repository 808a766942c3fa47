#include "PollInterval.h"

#include "StrToInt.h"

#include <algorithm>

namespace scandeck {

std::optional<std::uint32_t> parsePollInterval(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(StrToInt(text));
}

void PollCountdown::setInterval(std::uint32_t intervalMs) {
    m_interval = intervalMs;
    restart();
}

int PollCountdown::nextRun() const {
    return static_cast<int>(std::min<std::uint64_t>(m_remaining, kMaxRunMs));
}

bool PollCountdown::runEnded() {
    m_remaining -= static_cast<std::uint64_t>(nextRun());
    if (m_remaining > 0) {
        return false;
    }
    restart();
    return true;
}

} // namespace scandeck
