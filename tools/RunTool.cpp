/*
 * Picks the command named by the first argument out of a table and hands it the remaining
 * arguments and the two output streams. The same table feeds both the dispatch and the usage text,
 * so an entry added there is callable and listed at once. Help is settled before a command runs,
 * except for an entry that answers --help itself. A command's return value goes back to the caller
 * unchanged.
 */
#include "ChecksumFamilies.h"
#include "ModuleInput.h"
#include "ToolCommands.h"

#include <algorithm>
#include <functional>
#include <unistd.h>

namespace scandeck {

namespace {

using CommandArguments = std::vector<std::string>;

// One command of the tool: how it is called, what the overview says of it, and what runs it.
struct ToolCommand {
    std::string name;
    std::string usage; // the overview's lines: the call, then what it does, indented
    // Gets the arguments after the command's name; its result becomes that of runTool.
    std::function<int(const CommandArguments& args, std::ostream& out, std::ostream& err)> run;
    // `--help` after the command is the command's own: simulate answers nothing but requests.
    bool readsItsOwnHelp = false;
};

// The rechecksum text is put together at run time from commandLineFamilyChoice(), so the families
// it lists follow that function. Entries are filled in field order, and those that leave out the
// last field get readsItsOwnHelp as false.
std::vector<ToolCommand> toolCommands() {
    return {
        {"show",
         "  show FILE [--catalogue INI] [--json]\n"
         "      The module's version text, header words, script table and checksum verdict.\n",
         runShowCommand},
        {"verify",
         "  verify FILE... [--json]\n"
         "      One checksum verdict per file. Exit 0 when every file is 4096 bytes and holds\n"
         "      one family's checksums in all eight sectors, 1 when any file does not, 2 when a\n"
         "      file cannot be read or is no script module.\n",
         runVerifyCommand},
        {"rechecksum",
         "  rechecksum FILE --family " + commandLineFamilyChoice() +
             " -o OUT\n"
             "      Writes OUT: the 4096-byte module FILE with the checksum word of each sector\n"
             "      computed anew for the family; every other byte stays as it was.\n",
         runRechecksumCommand},
        {"channels",
         "  channels [--json]\n"
         "      The ATA channels of this PC as the port helper's --list shows them, one a line:\n"
         "      ID COMMAND CONTROL STATE [DETAIL...], STATE being free, driven (DETAIL: the\n"
         "      driver), off (I/O decoding disabled) or unsupported (DETAIL: why). Reads sysfs\n"
         "      only, needs no right and touches no port. A channel that a ScanDeck window\n"
         "      of this user watches is followed by a line \"  watched by ...\" that names the\n"
         "      window; --json gives it as watchedBy. (For tests, SCANDECK_SYSFS_ROOT names\n"
         "      another sysfs tree to read instead of /sys.)\n",
         runChannelsCommand},
        {"simulate",
         "  simulate --scenario FILE | --steps N\n"
         "      A simulated drive for the port helper's protocol; it replays a record too\n"
         "      (simulate --help tells more).\n",
         [](const CommandArguments& args, std::ostream& out, std::ostream& err) {
             // The protocol runs over the process's own descriptors and bypasses the streams, so
             // this adapter adds them to the common signature.
             return runSimulateCommand(args, STDIN_FILENO, STDOUT_FILENO, out, err);
         },
         true},
        {"report",
         "  report FILE [--module FILE [--catalogue INI]] [--json] [--svg OUT]\n"
         "      A run recorded with scandeck --record FILE: when the self-scan started and\n"
         "      ended, each step with when it started and how long it ran (its ID and\n"
         "      description from the module and catalogue), every change of the Error\n"
         "      register. --svg writes a timeline of the run to OUT.\n",
         runReportCommand},
    };
}

std::string usageText(const std::vector<ToolCommand>& commands) {
    std::string text = "Usage: scandeck-tool COMMAND [ARGUMENTS]\n"
                       "\n"
                       "Commands:\n";
    for (const ToolCommand& command : commands) {
        // Appended as it stands, so each usage text has to bring its own indentation and final
        // line break.
        text += command.usage;
    }
    return text + "\n"
                  "Options:\n"
                  "  --help    this text\n"
                  "Errors go to standard error as one line each; exit code 2.\n";
}

} // namespace

int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Has to stay alive until the command has run, since the iterator found below points into it.
    const std::vector<ToolCommand> commands = toolCommands();
    // Comes first because args.front() and args.begin() + 1 below need at least one argument. A
    // bare call counts as an error, hence err here and out for --help.
    if (args.empty()) {
        err << usageText(commands);
        return kExitFailure;
    }
    const auto command =
        std::find_if(commands.begin(), commands.end(),
                     [&args](const ToolCommand& known) { return known.name == args.front(); });
    const CommandArguments rest(args.begin() + 1, args.end());
    // Must precede the general search for --help: `simulate --help` arrives with rest holding just
    // --help and would otherwise get the tool's overview.
    if (command != commands.end() && command->readsItsOwnHelp) {
        return command->run(rest, out, err);
    }
    // Any position counts: `verify a.bin --help` prints the usage and verifies nothing. A lone
    // --help matches no command and ends here as well.
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        out << usageText(commands);
        return kExitOk;
    }
    if (command != commands.end()) {
        return command->run(rest, out, err);
    }
    printError(err, "unknown command '" + args.front() + "' (try --help)");
    return kExitFailure;
}

} // namespace scandeck
