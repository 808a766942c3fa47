#pragma once

#include "PortAccess.h"

#include <string>

namespace scandeck {

/// What a technician can do on ScanDeck Live when access is off: the live system has no
/// package to install, no command line and no driver to unload, so the advice names what can
/// be done there: a boot menu entry, a firmware setting, another channel. `reason` is the
/// status's reason; for a refusal, its words tell the advice.
std::string liveAccessOffAdvice(AccessOffCause cause, const std::string& reason);

/// accessOffMessage with the live system's advice.
std::string liveAccessOffMessage(const PortAccessStatus& status);

} // namespace scandeck
