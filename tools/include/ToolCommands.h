#pragma once

#include "Result.h"

#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace scandeck {

/// Exit code of a command that did its work and found everything in order.
inline constexpr int kExitOk = 0;
/// Exit code of `verify` when a module's checksums do not hold for one family throughout.
inline constexpr int kExitChecksumsInconsistent = 1;
/// Exit code for bad arguments, files that cannot be read or written, and non-modules.
inline constexpr int kExitFailure = 2;

/// Runs the tool on `args`, the command line after the program's name ("show", "m.bin"),
/// printing to `out` and `err` as the program prints to its standard output and error; returns
/// the exit code. `simulate` serves the port helper's protocol on the process's standard input
/// and output.
int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// The options and files that follow a command's name.
struct ToolArguments {
    /// Files named, in order.
    std::vector<std::string> files;
    /// --json was given.
    bool json = false;
    /// --catalogue INI.
    std::optional<std::string> catalogue;
    /// --family NAME.
    std::optional<std::string> family;
    /// -o OUT.
    std::optional<std::string> output;
    /// --module FILE.
    std::optional<std::string> module;
    /// --svg OUT.
    std::optional<std::string> svg;
};

/// Parses `args`, accepting only the options in `allowed` ("--json", "--catalogue",
/// "--family", "-o", "--module", "--svg"); "--" ends the options. A failure names the bad
/// argument.
Result<ToolArguments> parseToolArguments(const std::vector<std::string>& args,
                                         const std::set<std::string>& allowed);

/// `show FILE [--catalogue INI] [--json]`: header, version, table and checksum verdict.
int runShowCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// `verify FILE... [--json]`: one checksum verdict per file.
int runVerifyCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// `rechecksum FILE --family NAME -o OUT`: the module with fresh checksum words for the family
/// that NAME names on the command line.
int runRechecksumCommand(const std::vector<std::string>& args, std::ostream& out,
                         std::ostream& err);

/// `channels [--json]`: the ATA channels found in sysfs, one `--list` line each, with their state.
int runChannelsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// `report FILE [--module FILE [--catalogue INI]] [--json] [--svg OUT]`: a recorded run.
int runReportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// `simulate --scenario FILE | --steps N`: a simulated drive answering the port helper's
/// protocol, its requests read from `requestsFd` and its answers written to `answersFd`;
/// `simulate --help` prints the usage to `out`.
int runSimulateCommand(const std::vector<std::string>& args, int requestsFd, int answersFd,
                       std::ostream& out, std::ostream& err);

} // namespace scandeck
