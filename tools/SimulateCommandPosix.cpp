/*
 * Answers the port helper's protocol on two given descriptors as a simulated drive would. The
 * arguments select a scenario file or a generated script; either helper returns a drive or an
 * error, and runSimulateCommand alone prints the error. Once the drive exists, the serving line is
 * written and servePortRequests takes over until the exchange ends. Faults found before that line
 * give kExitFailure, later ones the protocol's own exit codes.
 */
#include "ModuleInput.h"
#include "PortProtocol.h"
#include "PortServe.h"
#include "SimulatedDrive.h"
#include "ToolCommands.h"

#include <optional>
#include <ostream>
#include <unistd.h>

namespace scandeck {

namespace {

constexpr unsigned long kMostSteps = 256; // the step is a Sector Count byte

constexpr const char* kUsage =
    "usage: scandeck-tool simulate --scenario FILE | --steps N\n"
    "  Answers the port helper's protocol on standard input and output as a drive\n"
    "  would, one poll at each read of the Status register. A scenario has one poll\n"
    "  per line: Status Head CylHigh CylLow SecNum SecCount Error Data, in hexadecimal,\n"
    "  optionally after the time of a record; '#' begins a comment. A record of\n"
    "  scandeck --record is a scenario. After the last poll, the last one stays.\n"
    "  --steps N runs a script of N steps (0-256): ready, running with each step in\n"
    "  Sector Count, ready.\n"
    "  To watch a scenario in the editor, without a helper: scandeck --simulate FILE.\n";

// Passes the reader's error on unchanged; on success the polls are moved into the drive, not
// copied.
Result<SimulatedDrive> driveFromScenario(const std::string& path) {
    Result<std::vector<RegisterRow>> polls = readScenarioFile(path);
    if (!polls) {
        return polls.failure();
    }
    return SimulatedDrive(std::move(polls).value());
}

// Accepts one to three decimal digits with a value up to kMostSteps: "0" and "256" pass, "257" is
// too large, and "-1", "0256" and the empty text fail the form check.
Result<SimulatedDrive> driveRunningSteps(const std::string& text) {
    unsigned long steps = 0;
    bool valid = !text.empty() && text.size() <= 3;
    for (const char c : text) {
        valid = valid && c >= '0' && c <= '9';
        // Also runs for characters that are not digits; the result is then meaningless, but valid
        // is already false and the value goes unused.
        steps = steps * 10 + static_cast<unsigned long>(c - '0');
    }
    if (!valid || steps > kMostSteps) {
        return failure("--steps wants a number from 0 to " + std::to_string(kMostSteps) +
                       ", not '" + text + "'");
    }
    return SimulatedDrive::runningScript(steps);
}

} // namespace

int runSimulateCommand(const std::vector<std::string>& args, int requestsFd, int answersFd,
                       std::ostream& out, std::ostream& err) {
    // Only a lone --help is taken as a request for help. In `--steps --help` it is the value of
    // --steps and is refused as no number.
    if (args.size() == 1 && args[0] == "--help") {
        out << kUsage;
        return kExitOk;
    }
    if (args.size() != 2 || (args[0] != "--scenario" && args[0] != "--steps")) {
        err << kUsage;
        return kExitFailure;
    }
    // The check above leaves just two names, so whatever is not --scenario is --steps here.
    Result<SimulatedDrive> drive =
        args[0] == "--scenario" ? driveFromScenario(args[1]) : driveRunningSteps(args[1]);
    if (!drive) {
        printError(err, drive.error());
        return kExitFailure;
    }
    const std::string ready = std::string(portprotocol::kServingLine) + "\n";
    // Written straight to the descriptor that servePortRequests answers on, not through out, so no
    // stream buffer can hold the line back or put it after an answer. It has to leave in one
    // piece: a partial write ends the command before any request is read.
    if (::write(answersFd, ready.data(), ready.size()) != static_cast<ssize_t>(ready.size())) {
        return portprotocol::kExitProtocolBroken;
    }
    // The drive is handed over as a modifiable object and must outlive the call. End of input is
    // the one regular way to finish.
    const auto end = servePortRequests(requestsFd, answersFd, drive.value());
    return end == ServeEnd::EndOfInput ? portprotocol::kExitDone
                                       : portprotocol::kExitProtocolBroken;
}

} // namespace scandeck
