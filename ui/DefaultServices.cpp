#include "PortServices.h"
#include "QtFileChooser.h"
#include "QtMessageBoxes.h"
#include "QtSoundPlayer.h"
#include "RecordOption.h"
#include "Services.h"
#include "SystemClock.h"

WindowServices makeDefaultServices(const QString& executableDir, const EditorOptions& options) {
    WindowServices services;
    usePortHelper(services, executableDir, options);
    services.sound =
        std::make_shared<QtSoundPlayer>(executableDir, soundModuleBeside(executableDir));
    services.files = std::make_shared<QtFileChooser>();
    services.messages = std::make_shared<QtMessageBoxes>();
    services.clock = std::make_shared<SystemClock>();
    services.executableDir = executableDir;
    services.record = recordFor(options);
    return services;
}
