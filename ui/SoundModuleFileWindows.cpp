#include "QtSoundPlayer.h"
#include "SoundModuleFile.h"

#include <QDir>
#include <windows.h>

namespace scandeck {

QString soundModuleBeside(const QString& executableDir) {
    return QDir::cleanPath(executableDir + QStringLiteral("/scandeck-sound.dll"));
}

SoundEffectsFactory loadSoundEffectsFactory(const QString& moduleFile, std::string& reason) {
    // The module's own folder is searched for what it needs (the Qt libraries beside it), not
    // the working folder.
    const std::wstring file = QDir::toNativeSeparators(moduleFile).toStdWString();
    HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    FARPROC factory =
        module != nullptr ? GetProcAddress(module, kSoundEffectsFactoryName) : nullptr;
    if (factory == nullptr) {
        reason = module == nullptr ? "cannot load " + moduleFile.toStdString() +
                                         " (Windows error " + std::to_string(GetLastError()) + ")"
                                   : "the sound module has no player";
        return nullptr;
    }
    return reinterpret_cast<SoundEffectsFactory>(reinterpret_cast<void*>(factory));
}

} // namespace scandeck
