#pragma once

#include "Result.h"

#include <chrono>
#include <ctime>

namespace scandeck {

/// A one-shot timer of the process that delivers SIGKILL at a moment of the steady clock. No
/// handler, mask or stop can hold that signal off: it ends a stopped process too.
class KillTimer {
public:
    KillTimer() = default;
    KillTimer(const KillTimer&) = delete;
    KillTimer& operator=(const KillTimer&) = delete;
    ~KillTimer();

    /// Creates the timer, unarmed.
    Status create();
    /// Arms it to fire at `moment` (at once when that has passed), replacing the last moment.
    Status armAt(std::chrono::steady_clock::time_point moment);

private:
    timer_t m_timer{};
    bool m_created = false;
};

} // namespace scandeck
