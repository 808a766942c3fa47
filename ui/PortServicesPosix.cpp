#include "ChannelList.h"
#include "EscapedText.h"
#include "HelperChannels.h"
#include "PortServices.h"
#include "SmallPort.h"

#include <QFile>
#include <iostream>

namespace scandeck {

void usePortHelper(WindowServices& services, const QString& executableDir,
                   const EditorOptions& options) {
    // The port helper sits beside the editor; the editor itself never holds I/O rights.
    const std::string helper =
        QFile::encodeName(executableDir + QStringLiteral("scandeck-ports")).toStdString();
    const bool toldChannel = options.defaultChannel || !options.channel.empty();
    std::string channel = toldChannel ? options.channel : savedChannel();
    auto command = portHelperCommand(helper, channel);
    if (!command) {
        std::cerr << "scandeck: " << escapeControlCharacters(command.error())
                  << "; watching the default channel\n";
        channel.clear();
        command = portHelperCommand(helper, channel);
    }
    auto port = std::make_shared<TSmallPort>(std::move(command).value());
    services.port = port;
    services.channels = std::make_shared<HelperChannels>(helper, port, channel, !toldChannel);
}

} // namespace scandeck
