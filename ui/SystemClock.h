#pragma once

#include "Services.h"

namespace scandeck {

/// The computer's clock.
class SystemClock : public Clock {
public:
    QTime now() override;
};

} // namespace scandeck
