#pragma once

#include "SoundEffects.h"

/// Plays WAV files with Windows' own call for them, PlaySoundW, which returns at once and plays
/// on its own; a file it cannot play gives the default beep.
class WindowsSoundEffects : public SoundEffects {
public:
    void play(const QString& path) override;
};
