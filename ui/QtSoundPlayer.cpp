#include "QtSoundPlayer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>
#include <utility>

QString findSoundFile(const QString& bareName, const QString& workingDir,
                      const QString& executableDir) {
    for (const QString& dir : {workingDir, executableDir}) {
        const QFileInfo candidate(QDir(dir), bareName);
        if (!dir.isEmpty() && candidate.isFile()) {
            return candidate.absoluteFilePath();
        }
    }
    return {};
}

QtSoundPlayer::QtSoundPlayer(QString executableDir) : m_executableDir(std::move(executableDir)) {}

QtSoundPlayer::~QtSoundPlayer() = default;

void QtSoundPlayer::play(const QString& bareName) {
    const QString path = findSoundFile(bareName, QDir::currentPath(), m_executableDir);
    if (path.isEmpty()) {
        QApplication::beep();
        return;
    }
    Sound& sound = soundFor(path);
    switch (sound.effect->status()) {
    case QSoundEffect::Ready:
        sound.effect->play();
        break;
    case QSoundEffect::Error:
        QApplication::beep();
        break;
    case QSoundEffect::Null:
    case QSoundEffect::Loading:
        // Decoding runs in the background; the status change finishes this play.
        sound.playWhenLoaded = true;
        break;
    }
}

QtSoundPlayer::Sound& QtSoundPlayer::soundFor(const QString& path) {
    const auto found = m_sounds.find(path);
    if (found != m_sounds.end()) {
        return found->second;
    }
    Sound& sound = m_sounds[path];
    sound.effect = std::make_unique<QSoundEffect>();
    QSoundEffect* effect = sound.effect.get();
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect, &sound] {
        if (!sound.playWhenLoaded) {
            return;
        }
        if (effect->status() == QSoundEffect::Ready) {
            sound.playWhenLoaded = false;
            effect->play();
        } else if (effect->status() == QSoundEffect::Error) {
            sound.playWhenLoaded = false;
            QApplication::beep();
        }
    });
    effect->setSource(QUrl::fromLocalFile(path));
    return sound;
}
