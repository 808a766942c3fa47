/*
 * Wraps one POSIX timer whose expiry sends SIGKILL to the process. create must succeed before
 * armAt, which otherwise refuses; m_created records that, and also tells the destructor whether
 * there is a timer to delete.
 */
#include "KillTimer.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

namespace scandeck {
namespace {

Failure withError(const char* what) {
    // Saved first, since building the message may change errno.
    const int error = errno;
    return failure(std::string(what) + ": " + std::strerror(error), error);
}

} // namespace

KillTimer::~KillTimer() {
    if (m_created) {
        ::timer_delete(m_timer);
    }
}

Status KillTimer::create() {
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGKILL;
    // The steady clock is CLOCK_MONOTONIC, so its time points are the timer's absolute times.
    if (::timer_create(CLOCK_MONOTONIC, &event, &m_timer) != 0) {
        return withError("cannot create the timer that bounds a check's life");
    }
    m_created = true;
    return {};
}

Status KillTimer::armAt(std::chrono::steady_clock::time_point moment) {
    using namespace std::chrono;
    if (!m_created) {
        return failure("the timer that bounds a check's life was never created");
    }
    const auto sinceStart = moment.time_since_epoch();
    // A moment 5.25 s after the clock's epoch becomes tv_sec 5 and tv_nsec 250000000; the
    // remainder stays below one second, as timer_settime demands.
    const auto wholeSeconds = duration_cast<seconds>(sinceStart);
    // it_interval stays zero, so the timer fires once.
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(wholeSeconds.count());
    when.it_value.tv_nsec =
        static_cast<long>(duration_cast<nanoseconds>(sinceStart - wholeSeconds).count());
    // A zero it_value would disarm the timer instead of firing it at once.
    if (when.it_value.tv_sec <= 0 && when.it_value.tv_nsec <= 0) {
        when.it_value.tv_nsec = 1;
    }
    if (::timer_settime(m_timer, TIMER_ABSTIME, &when, nullptr) != 0) {
        return withError("cannot arm the timer that bounds a check's life");
    }
    return {};
}

} // namespace scandeck
