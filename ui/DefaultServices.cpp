#include "ChannelList.h"
#include "EscapedText.h"
#include "HelperChannels.h"
#include "QtFileChooser.h"
#include "QtMessageBoxes.h"
#include "QtSoundPlayer.h"
#include "RecordOption.h"
#include "Services.h"
#include "SimulatedPortReader.h"
#include "SmallPort.h"
#include "SystemClock.h"

#include <QFile>
#include <iostream>

namespace {

// The port reader and its channels: the helper beside the editor, serving the channel chosen.
void useHelper(WindowServices& services, const QString& executableDir,
               const EditorOptions& options) {
    // The port helper sits beside the editor; the editor itself never holds I/O rights.
    const std::string helper =
        QFile::encodeName(executableDir + QStringLiteral("scandeck-ports")).toStdString();
    std::string channel = options.channel.empty() ? savedChannel() : options.channel;
    auto command = scandeck::portHelperCommand(helper, channel);
    if (!command) {
        std::cerr << "scandeck: " << scandeck::escapeControlCharacters(command.error())
                  << "; watching the default channel\n";
        channel.clear();
        command = scandeck::portHelperCommand(helper, channel);
    }
    auto port = std::make_shared<scandeck::TSmallPort>(std::move(command).value());
    services.port = port;
    services.channels = std::make_shared<HelperChannels>(helper, port, channel);
}

} // namespace

WindowServices makeDefaultServices(const QString& executableDir, const EditorOptions& options) {
    WindowServices services;
    if (options.simulate.isEmpty()) {
        useHelper(services, executableDir, options);
    } else {
        services.port = std::make_shared<scandeck::SimulatedPortReader>(options.simulatedPolls);
        services.simulation = options.simulate;
    }
    services.sound =
        std::make_shared<QtSoundPlayer>(executableDir, soundModuleBeside(executableDir));
    services.files = std::make_shared<QtFileChooser>();
    services.messages = std::make_shared<QtMessageBoxes>();
    services.clock = std::make_shared<SystemClock>();
    services.executableDir = executableDir;
    services.record = recordFor(options);
    return services;
}
