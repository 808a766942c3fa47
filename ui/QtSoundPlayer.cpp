/*
 * Plays a sound given by bare name, with a beep as the fallback. Each request looks for the file
 * first and only then needs the sound module, so a missing file does not cause a load. The first
 * attempt to load the module settles the matter for this player: later requests reuse its result
 * or go on beeping.
 */
#include "QtSoundPlayer.h"

#include "EscapedText.h"
#include "SoundEffects.h"
#include "SoundModuleFile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <iostream>
#include <utility>

namespace scandeck {

QString findSoundFile(const QString& bareName, const QString& workingDir,
                      const QString& executableDir) {
    // The order matters: a file in the working directory hides one of the same name beside the
    // executable.
    for (const QString& dir : {workingDir, executableDir}) {
        const QFileInfo candidate(QDir(dir), bareName);
        // An empty folder is skipped because QDir would take it as the current directory.
        if (!dir.isEmpty() && candidate.isFile()) {
            return candidate.absoluteFilePath();
        }
    }
    return {};
}

QtSoundPlayer::QtSoundPlayer(QString executableDir, QString moduleFile, std::function<void()> beep)
    : m_executableDir(std::move(executableDir)), m_moduleFile(std::move(moduleFile)),
      m_beep(std::move(beep)) {}

// Defined here because deleting the effects object needs its complete type, which the header only
// declares.
QtSoundPlayer::~QtSoundPlayer() = default;

void QtSoundPlayer::beepNow() {
    QApplication::beep();
}

void QtSoundPlayer::play(const QString& bareName) {
    const QString path = findSoundFile(bareName, QDir::currentPath(), m_executableDir);
    if (path.isEmpty() || !loadModule()) {
        m_beep();
        return;
    }
    m_effects->play(path);
}

bool QtSoundPlayer::loadModule() {
    if (m_loadTried) {
        return m_effects != nullptr;
    }
    // Set before the checks, so that a failure is remembered too and its reason is printed once.
    m_loadTried = true;
    // Only the file named, never one found along the library search path.
    if (!QFileInfo(m_moduleFile).isAbsolute()) {
        std::cerr << "scandeck: sounds are off, beeping instead: the sound module "
                  << escapeControlCharacters(m_moduleFile.toStdString())
                  << " has no absolute file name\n";
        return false;
    }
    // Never closed: the players it makes live until the end of the program.
    std::string reason;
    const SoundEffectsFactory factory = loadSoundEffectsFactory(m_moduleFile, reason);
    if (factory == nullptr) {
        std::cerr << "scandeck: sounds are off, beeping instead: "
                  << escapeControlCharacters(reason) << '\n';
        return false;
    }
    m_effects.reset(factory());
    return true;
}

} // namespace scandeck
