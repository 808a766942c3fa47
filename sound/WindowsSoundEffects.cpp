#include "WindowsSoundEffects.h"

#include <QDir>
#include <string>
#include <windows.h>
// mmsystem.h needs windows.h before it.
#include <mmsystem.h>

void WindowsSoundEffects::play(const QString& path) {
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    // A sound that starts stops the one still playing, as the players on Linux do.
    if (PlaySoundW(file.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT) == 0) {
        MessageBeep(MB_OK);
    }
}
