/*
 * Answers the Clock interface with Qt's current local time.
 */
#include "SystemClock.h"

namespace scandeck {

QTime SystemClock::now() {
    return QTime::currentTime();
}

} // namespace scandeck
