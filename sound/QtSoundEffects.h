#pragma once

#include "SoundEffects.h"

#include <map>
#include <memory>

class QSoundEffect;

/// Plays WAV files with QSoundEffect, one effect per file, decoded on its first play and kept
/// for the next.
class QtSoundEffects : public SoundEffects {
public:
    QtSoundEffects();
    ~QtSoundEffects() override;

    void play(const QString& path) override;

private:
    struct Sound {
        std::unique_ptr<QSoundEffect> effect;
        bool playWhenLoaded = false;
    };

    Sound& soundFor(const QString& path);

    std::map<QString, Sound> m_sounds;
};
