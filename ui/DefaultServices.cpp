#include "PortServices.h"
#include "QtFileChooser.h"
#include "QtMessageBoxes.h"
#include "QtSoundPlayer.h"
#include "RecordOption.h"
#include "Services.h"
#include "SimulatedPortReader.h"
#include "SystemClock.h"
#include "UserCatalogue.h"

namespace scandeck {

WindowServices makeDefaultServices(const QString& executableDir, const EditorOptions& options) {
    WindowServices services;
    if (options.simulate.isEmpty()) {
        usePortHelper(services, executableDir, options);
    } else {
        services.port = std::make_shared<SimulatedPortReader>(options.simulatedPolls);
        services.simulation = options.simulate;
    }
    services.sound =
        std::make_shared<QtSoundPlayer>(executableDir, soundModuleBeside(executableDir));
    services.files = std::make_shared<QtFileChooser>();
    services.messages = std::make_shared<QtMessageBoxes>();
    services.clock = std::make_shared<SystemClock>();
    services.executableDir = executableDir;
    services.userCatalogue = userCatalogueFile();
    services.record = recordFor(options);
    return services;
}

} // namespace scandeck
