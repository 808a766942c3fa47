#pragma once

#include "Services.h"

#include <QString>
#include <map>
#include <memory>

class QSoundEffect;

/// Where a sound given by bare name is found: in `workingDir` first, then in `executableDir`;
/// an empty text when it is in neither.
QString findSoundFile(const QString& bareName, const QString& workingDir,
                      const QString& executableDir);

/// Plays WAV files with Qt Multimedia, without waiting for them; a file that is missing or
/// cannot be played gives the platform's beep instead.
class QtSoundPlayer : public SoundPlayer {
public:
    /// A player that looks for sounds in the working directory, then in `executableDir`.
    explicit QtSoundPlayer(QString executableDir);
    ~QtSoundPlayer() override;

    /// Starts playing `bareName`, or beeps when it cannot be found or played.
    void play(const QString& bareName) override;

private:
    struct Sound {
        std::unique_ptr<QSoundEffect> effect;
        bool playWhenLoaded = false;
    };

    Sound& soundFor(const QString& path);

    QString m_executableDir;
    // One effect per file, loaded on its first play and kept for the next.
    std::map<QString, Sound> m_sounds;
};
