#include "ModuleInput.h"
#include "ToolCommands.h"

#include <algorithm>
#include <unistd.h>

namespace {

constexpr const char* kUsage =
    "Usage: scandeck-tool COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  show FILE [--catalogue INI] [--json]\n"
    "      The module's version text, header words, script table and checksum verdict.\n"
    "  verify FILE... [--json]\n"
    "      One checksum verdict per file. Exit 0 when every file is 4096 bytes and holds\n"
    "      one family's checksums in all eight sectors, 1 when any file does not, 2 when a\n"
    "      file cannot be read or is no script module.\n"
    "  rechecksum FILE --family poker-ardent|dsp -o OUT\n"
    "      Writes OUT: the 4096-byte module FILE with the checksum word of each sector\n"
    "      computed anew for the family; every other byte stays as it was.\n"
    "  channels [--json]\n"
    "      The ATA channels of this PC as the port helper's --list shows them, one a line:\n"
    "      ID COMMAND CONTROL STATE [DETAIL...], STATE being free, driven (DETAIL: the\n"
    "      driver), off (I/O decoding disabled) or unsupported (DETAIL: why). Reads sysfs\n"
    "      only, needs no right and touches no port. (For tests, SCANDECK_SYSFS_ROOT names\n"
    "      another sysfs tree to read instead of /sys.)\n"
    "  simulate --scenario FILE | --steps N\n"
    "      A simulated drive for the port helper's protocol; it replays a record too\n"
    "      (simulate --help tells more).\n"
    "  report FILE [--module FILE [--catalogue INI]] [--json] [--svg OUT]\n"
    "      A run recorded with scandeck --record FILE: when the self-scan started and\n"
    "      ended, each step with when it started and how long it ran (its ID and\n"
    "      description from the module and catalogue), every change of the Error\n"
    "      register. --svg writes a timeline of the run to OUT.\n"
    "\n"
    "Options:\n"
    "  --help    this text\n"
    "Errors go to standard error as one line each; exit code 2.\n";

} // namespace

int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kUsage;
        return kExitFailure;
    }
    const std::string& command = args.front();
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "simulate") {
        return runSimulateCommand(rest, STDIN_FILENO, STDOUT_FILENO, out, err);
    }
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        out << kUsage;
        return kExitOk;
    }
    if (command == "show") {
        return runShowCommand(rest, out, err);
    }
    if (command == "verify") {
        return runVerifyCommand(rest, out, err);
    }
    if (command == "rechecksum") {
        return runRechecksumCommand(rest, out, err);
    }
    if (command == "channels") {
        return runChannelsCommand(rest, out, err);
    }
    if (command == "report") {
        return runReportCommand(rest, out, err);
    }
    printError(err, "unknown command '" + command + "' (try --help)");
    return kExitFailure;
}
