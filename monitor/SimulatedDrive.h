#pragma once

#include "PortSource.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace scandeck {

/// The eight task-file registers at one poll, indexed by register offset (Data is 16 bits, the
/// others are bytes).
using RegisterRow = std::array<std::uint16_t, 8>;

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

    /// Index of the row that the current poll shows.
    std::size_t currentPoll() const { return m_current; }

private:
    std::vector<RegisterRow> m_polls;
    std::size_t m_current = 0;
    bool m_started = false;
};

/// Reads a scenario: one poll per line, eight hexadecimal values in the order Status, Head,
/// Cylinder High, Cylinder Low, Sector Number, Sector Count, Error, Data (Data up to four digits,
/// the others up to two). Blank lines and text after '#' are ignored. Empty with `error` set
/// (naming the line) when the text is not a scenario.
std::optional<std::vector<RegisterRow>> parseScenario(std::istream& text, std::string& error);

} // namespace scandeck
