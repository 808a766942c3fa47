#pragma once

#include "Services.h"

/// The computer's clock.
class SystemClock : public Clock {
public:
    QTime now() override;
};
