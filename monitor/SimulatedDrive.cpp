/*
 * Plays back rows of register values as if a drive were being polled, with the rows coming from a
 * generated script, a stream or a file. Reading Status is what moves the drive on to its next row;
 * reads of other registers take their values from the row reached by then. A reader must therefore
 * read Status first in each poll, and only once, to get registers that belong together.
 */
#include "SimulatedDrive.h"

#include "PollFile.h"
#include "PollLines.h"
#include "StatusByte.h"
#include "TaskFile.h"

#include <iterator>
#include <stdexcept>
#include <utility>

namespace scandeck {

SimulatedDrive::SimulatedDrive(std::vector<RegisterRow> polls) : m_polls(std::move(polls)) {
    // Both read methods index the current row without a check, so at least one must exist.
    if (m_polls.empty()) {
        throw std::invalid_argument("a simulated drive needs at least one poll");
    }
}

SimulatedDrive SimulatedDrive::runningScript(std::size_t stepCount) {
    std::vector<RegisterRow> polls;
    RegisterRow ready{};
    ready[taskfile::kStatus] = kStatusReady;
    polls.push_back(ready);
    for (std::size_t step = 0; step < stepCount; ++step) {
        RegisterRow running{};
        running[taskfile::kStatus] = kStatusRunning;
        // Sector Count is one byte wide, so the step wraps: step 256 shows as 0.
        running[taskfile::kSectorCount] = static_cast<std::uint16_t>(step & 0xFFu);
        polls.push_back(running);
    }
    polls.push_back(ready);
    return SimulatedDrive(std::move(polls));
}

std::uint8_t SimulatedDrive::readByte(std::uint8_t offset) {
    if (offset >= taskfile::kRegisterCount) {
        return 0;
    }
    if (offset == taskfile::kStatus) {
        // m_started keeps the first Status read on row 0. With two rows, three Status reads show
        // rows 0, 1 and 1.
        if (m_started && m_current + 1 < m_polls.size()) {
            ++m_current;
        }
        m_started = true;
    }
    return static_cast<std::uint8_t>(m_polls[m_current][offset] & 0xFFu);
}

// Gives the Data register at its full 16 bits, where readByte keeps the low 8, and does not move
// to another row.
std::uint16_t SimulatedDrive::readWord(std::uint8_t offset) {
    return offset == taskfile::kData ? m_polls[m_current][taskfile::kData] : 0;
}

namespace {

Result<std::vector<RegisterRow>> registersOf(const Result<std::vector<PolledLine>>& lines) {
    // A failure to parse or read is handed on unchanged.
    if (!lines) {
        return lines.failure();
    }
    std::vector<RegisterRow> polls;
    polls.reserve(lines->size());
    for (const PolledLine& line : *lines) {
        polls.push_back(line.registers);
    }
    return polls;
}

} // namespace

Result<std::vector<RegisterRow>> parseScenario(std::istream& text) {
    // Stream buffer iterators skip no whitespace, so the line breaks reach parsePollLines.
    const std::string whole{std::istreambuf_iterator<char>(text), std::istreambuf_iterator<char>()};
    return registersOf(parsePollLines(whole));
}

Result<std::vector<RegisterRow>> readScenarioFile(const std::string& path) {
    return registersOf(readPollFile(path));
}

} // namespace scandeck
