/*
 * Keeps one QSoundEffect per path in a map, so later plays reuse it. A play asked for while the
 * file is still loading sets a flag on its entry, and the status handler connected in soundFor()
 * then plays or beeps. An entry whose loading failed stays, so later plays of it beep at once.
 */
#include "QtSoundEffects.h"

#include <QApplication>
#include <QSoundEffect>
#include <QUrl>

QtSoundEffects::QtSoundEffects() = default;

QtSoundEffects::~QtSoundEffects() = default;

void QtSoundEffects::play(const QString& path) {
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

QtSoundEffects::Sound& QtSoundEffects::soundFor(const QString& path) {
    const auto found = m_sounds.find(path);
    if (found != m_sounds.end()) {
        return found->second;
    }
    Sound& sound = m_sounds[path];
    sound.effect = std::make_unique<QSoundEffect>();
    QSoundEffect* effect = sound.effect.get();
    // The lambda can hold a reference to the entry because std::map does not move its elements.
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
    // Set after connecting, so that no status change is missed.
    effect->setSource(QUrl::fromLocalFile(path));
    return sound;
}
