// `channels` on Windows, where there is no sysfs to find the channels in.
#include "ModuleInput.h"
#include "ToolCommands.h"

#include <ostream>

namespace scandeck {

int runChannelsCommand(const std::vector<std::string>&, std::ostream&, std::ostream& err) {
    printError(err, "channels: channels are listed on Linux only");
    return kExitFailure;
}

} // namespace scandeck
