#pragma once

#include <QString>

/// What the sound module offers the editor. The module holds everything that needs Qt
/// Multimedia and is loaded on the first sound, so the editor starts without the audio
/// libraries and a session that plays no sound never maps them.
class SoundEffects {
public:
    virtual ~SoundEffects() = default;
    /// Starts playing the WAV file at `path` without waiting for it; a file that cannot be
    /// played gives the platform's beep instead.
    virtual void play(const QString& path) = 0;
};

/// The module's one exported function: a new player, owned by the caller.
using SoundEffectsFactory = SoundEffects* (*)();
inline constexpr char kSoundEffectsFactoryName[] = "scandeck_create_sound_effects";
