/*
 * Puts together the services a window runs on from the parsed command line. The drive's registers
 * come either through the port helper or from the polls of a simulated scenario, while sound, file
 * and message dialogs, clock and editor starter are the same in both cases. The port side has to
 * be set up first, because the channel it chose goes into the record's name.
 */
#include "ChannelLock.h"
#include "PortServices.h"
#include "QtEditorStarter.h"
#include "QtFileChooser.h"
#include "QtMessageBoxes.h"
#include "QtSoundPlayer.h"
#include "RecordOption.h"
#include "Services.h"
#include "SimulatedPortReader.h"
#include "SystemClock.h"
#include "UserCatalogue.h"

#include <QFileInfo>
#include <iostream>

namespace scandeck {
namespace {

// ScanDeck Live marks itself with the version of the package it was built with.
constexpr char kLiveMark[] = "/etc/scandeck-live-version";

} // namespace

WindowServices makeDefaultServices(const QString& executableDir, const EditorOptions& options) {
    WindowServices services;
    if (options.simulate.isEmpty()) {
        usePortHelper(services, executableDir, options);
    } else {
        // The scenario was already read while the command line was parsed, so this branch opens no
        // file.
        services.port = std::make_shared<SimulatedPortReader>(options.simulatedPolls);
        services.simulation = options.simulate;
    }
    services.sound =
        std::make_shared<QtSoundPlayer>(executableDir, soundModuleBeside(executableDir));
    services.files = std::make_shared<QtFileChooser>();
    services.messages = std::make_shared<QtMessageBoxes>();
    services.clock = std::make_shared<SystemClock>();
    services.executableDir = executableDir;
    services.onLive = QFileInfo::exists(QString::fromLatin1(kLiveMark));
    services.filesFolder = options.filesFolder;
    services.note = options.note;
    services.userCatalogue = userCatalogueFile();
    // A null channel service counts as an empty channel name, so the slug can be formed in a
    // simulated run too.
    const std::string channel = services.channels ? services.channels->chosenChannel() : "";
    services.record = recordFor(options, recordChannelSlug(channel, !options.simulate.isEmpty()));
    if (!options.record.isEmpty()) {
        // A record folder already ends in a slash and is taken as it stands; for a file such as
        // /tmp/a/run.txt the folder becomes "/tmp/a/".
        services.recordFolder = options.recordFolder
                                    ? options.record
                                    : QFileInfo(options.record).absolutePath() + QLatin1Char('/');
    }
    services.starter = std::make_shared<QtEditorStarter>();
    services.placed = options.placed;
    const Result<std::string> locks = channelLockFolder();
    if (locks) {
        services.lockFolder = *locks;
    } else {
        // Without its folder the window watches as a lone editor did: nothing keeps another
        // editor off its channel.
        std::cerr << "scandeck: " << locks.error()
                  << "; no lock keeps other editors off the channel\n";
    }
    return services;
}

} // namespace scandeck
