#pragma once

#include "Services.h"

#include <QString>
#include <functional>
#include <memory>

// The sound module's interface, outside the project's namespace.
class SoundEffects;

namespace scandeck {

/// Where a sound given by bare name is found: in `workingDir` first, then in `executableDir`;
/// an empty text when it is in neither.
QString findSoundFile(const QString& bareName, const QString& workingDir,
                      const QString& executableDir);

/// The sound module of an editor in `executableDir`: lib/ beside its bin/ folder on Linux, the
/// editor's own folder on Windows.
QString soundModuleBeside(const QString& executableDir);

/// Plays WAV files without waiting for them, through the sound module loaded on the first sound
/// that is found; a file that is missing or cannot be played, or a module that cannot be loaded,
/// gives the beep instead.
class QtSoundPlayer : public SoundPlayer {
public:
    /// A player that looks for sounds in the working directory, then in `executableDir`, and
    /// plays them with the module in the file `moduleFile`.
    QtSoundPlayer(
        QString executableDir, QString moduleFile, std::function<void()> beep = [] { beepNow(); });
    ~QtSoundPlayer() override;

    /// Starts playing `bareName`, or beeps when it cannot be found or played.
    void play(const QString& bareName) override;

    /// Loads the sound module unless that was tried before; false when it cannot be used. The
    /// reason is written once to standard error.
    bool loadModule();

private:
    static void beepNow();

    QString m_executableDir;
    QString m_moduleFile;
    std::function<void()> m_beep;
    bool m_loadTried = false;
    // Made by the module and so deleted while the module is still loaded (it is never unloaded).
    std::unique_ptr<SoundEffects> m_effects;
};

} // namespace scandeck
