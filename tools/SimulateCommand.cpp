/*
 * Serves the port protocol on standard input and output from a simulated drive, built either from
 * a scenario file or from a number of steps. The drive is complete before the ready line goes out,
 * and requests are answered only after that line. Messages go to standard error, because standard
 * output carries the protocol. The result is 2 for bad arguments or an unusable scenario, 1 when
 * the exchange breaks and 0 when the input ends.
 */
#include "SimulateCommand.h"

#include "PortProtocol.h"
#include "SimulatedDrive.h"

#include <fstream>
#include <iostream>
#include <optional>
#include <unistd.h>

namespace {

constexpr int kUsageError = 2;
constexpr unsigned long kMostSteps = 256; // the step is a Sector Count byte

int usage() {
    std::cerr << "usage: scandeck-tool simulate --scenario FILE | --steps N\n"
                 "  Answers the port helper's protocol on standard input and output as a drive\n"
                 "  would. A scenario has one poll per line: Status Head CylHigh CylLow SecNum\n"
                 "  SecCount Error Data, in hexadecimal. --steps N runs a script of N steps\n"
                 "  (0-256): ready, running with each step in Sector Count, ready.\n";
    return kUsageError;
}

// An empty result means the reason has already been printed, so the caller only has to return the
// exit code.
std::optional<scandeck::SimulatedDrive> driveFromScenario(const std::string& path) {
    std::ifstream file(path);
    if (!file) {
        std::cerr << "scandeck-tool: cannot open " << path << '\n';
        return std::nullopt;
    }
    scandeck::Result<std::vector<scandeck::RegisterRow>> polls = scandeck::parseScenario(file);
    if (!polls) {
        std::cerr << "scandeck-tool: " << path << ": " << polls.error() << '\n';
        return std::nullopt;
    }
    return scandeck::SimulatedDrive(std::move(polls).value());
}

std::optional<scandeck::SimulatedDrive> driveRunningSteps(const std::string& text) {
    unsigned long steps = 0;
    // Three digits are enough for 256 and keep the sum small; "0256" is refused for its length
    // alone.
    bool valid = !text.empty() && text.size() <= 3;
    for (const char c : text) {
        valid = valid && c >= '0' && c <= '9';
        // Runs on after a bad character, which does no harm: the arithmetic is unsigned, and valid
        // stays false once cleared. "256" passes through 2 and 25 to 256; "12a" yields a number
        // that is thrown away.
        steps = steps * 10 + static_cast<unsigned long>(c - '0');
    }
    if (!valid || steps > kMostSteps) {
        std::cerr << "scandeck-tool: --steps wants a number from 0 to " << kMostSteps << ", not '"
                  << text << "'\n";
        return std::nullopt;
    }
    return scandeck::SimulatedDrive::runningScript(steps);
}

} // namespace

int runSimulateCommand(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        return usage();
    }
    std::optional<scandeck::SimulatedDrive> drive;
    if (args[0] == "--scenario") {
        drive = driveFromScenario(args[1]);
    } else if (args[0] == "--steps") {
        drive = driveRunningSteps(args[1]);
    } else {
        return usage();
    }
    if (!drive) {
        return kUsageError;
    }
    // The array includes a terminating zero, so sizeof ready - 1 sends just the three characters
    // of the line.
    const char ready[] = "OK\n";
    // A short write counts as a failure too, since the other side would wait for the rest of the
    // line.
    if (::write(STDOUT_FILENO, ready, sizeof ready - 1) != static_cast<ssize_t>(sizeof ready - 1)) {
        return 1;
    }
    const auto end = scandeck::servePortRequests(STDIN_FILENO, STDOUT_FILENO, *drive);
    return end == scandeck::ServeEnd::EndOfInput ? 0 : 1;
}
