// `simulate` on Windows, where no editor talks to a port helper: the editor's own
// --simulate SCENARIO runs the simulated drive there.
#include "ModuleInput.h"
#include "ToolCommands.h"

#include <ostream>

namespace scandeck {

int runSimulateCommand(const std::vector<std::string>&, int, int, std::ostream&,
                       std::ostream& err) {
    printError(err, "simulate: the port helper's protocol is served on Linux only; on Windows, "
                    "scandeck --simulate SCENARIO watches a simulated drive");
    return kExitFailure;
}

} // namespace scandeck
