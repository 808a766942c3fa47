/*
 * Finds the sound module in the lib folder next to the executable's own folder, opens it with the
 * dynamic loader and gives its factory function, or null with the loader's text as the reason.
 */
#include "QtSoundPlayer.h"
#include "SoundModuleFile.h"

#include <QDir>
#include <QFile>
#include <dlfcn.h>

namespace scandeck {

QString soundModuleBeside(const QString& executableDir) {
    return QDir::cleanPath(executableDir + QStringLiteral("/../lib/libscandeck-sound.so"));
}

SoundEffectsFactory loadSoundEffectsFactory(const QString& moduleFile, std::string& reason) {
    void* module = dlopen(QFile::encodeName(moduleFile).constData(), RTLD_NOW | RTLD_LOCAL);
    void* factory = module != nullptr ? dlsym(module, kSoundEffectsFactoryName) : nullptr;
    if (factory == nullptr) {
        // dlerror gives null when the symbol exists but its own value is null, so that case needs
        // a text of its own.
        const char* error = dlerror();
        reason = error != nullptr ? error : "the sound module has no player";
        return nullptr;
    }
    return reinterpret_cast<SoundEffectsFactory>(factory);
}

} // namespace scandeck
