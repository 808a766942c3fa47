#pragma once

#include "PortSource.h"
#include "Result.h"
#include "TaskFile.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace scandeck {

/// A drive that shows one row of register values per poll. A poll begins at the Status read:
/// the first Status read shows the first row, each later one the next row, and the last row
/// stays once the rows are used up.
class SimulatedDrive : public PortSource {
public:
    /// A drive replaying `polls`, which must not be empty.
    explicit SimulatedDrive(std::vector<RegisterRow> polls);

    /// A drive running a script of `stepCount` steps: ready (0x50), then running (0x10) with
    /// each step in Sector Count in turn, then ready again.
    static SimulatedDrive runningScript(std::size_t stepCount);

    std::uint8_t readByte(std::uint8_t offset) override;
    std::uint16_t readWord(std::uint8_t offset) override;

    /// The rows, one per poll.
    const std::vector<RegisterRow>& polls() const { return m_polls; }
    /// Index of the row that the current poll shows.
    std::size_t currentPoll() const { return m_current; }

private:
    std::vector<RegisterRow> m_polls;
    std::size_t m_current = 0;
    bool m_started = false;
};

/// Reads a scenario or a record (parsePollLines): the register values of each poll, their
/// times left aside. A failure names the line when the text is not a scenario.
Result<std::vector<RegisterRow>> parseScenario(std::istream& text);

/// The register values of each poll of the scenario or record file at `path` (readPollFile);
/// a failure begins with the path.
Result<std::vector<RegisterRow>> readScenarioFile(const std::string& path);

} // namespace scandeck
