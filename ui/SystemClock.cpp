#include "SystemClock.h"

QTime SystemClock::now() {
    return QTime::currentTime();
}
