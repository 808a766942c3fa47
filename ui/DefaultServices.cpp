#include "QtFileChooser.h"
#include "QtMessageBoxes.h"
#include "QtSoundPlayer.h"
#include "Services.h"
#include "SmallPort.h"
#include "SystemClock.h"

WindowServices makeDefaultServices(const QString& executableDir) {
    WindowServices services;
    // The port helper sits beside the editor; the editor itself never holds I/O rights.
    const QString helper = executableDir + QStringLiteral("scandeck-ports");
    services.port =
        std::make_shared<scandeck::TSmallPort>(std::vector<std::string>{helper.toStdString()});
    services.sound =
        std::make_shared<QtSoundPlayer>(executableDir, soundModuleBeside(executableDir));
    services.files = std::make_shared<QtFileChooser>();
    services.messages = std::make_shared<QtMessageBoxes>();
    services.clock = std::make_shared<SystemClock>();
    services.executableDir = executableDir;
    return services;
}
