#pragma once

#include "SoundEffects.h"

#include <QString>
#include <string>

namespace scandeck {

/// Loads the module in the file `moduleFile` (an absolute name, never searched for) and gives
/// its player factory; null, with the reason in `reason`, when that fails. It is never unloaded.
SoundEffectsFactory loadSoundEffectsFactory(const QString& moduleFile, std::string& reason);

} // namespace scandeck
