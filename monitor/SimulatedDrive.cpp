#include "SimulatedDrive.h"

#include "TaskFile.h"

#include <sstream>
#include <stdexcept>
#include <utility>

namespace scandeck {
namespace {

constexpr std::uint16_t kReady = 0x50;
constexpr std::uint16_t kRunning = 0x10;

// Scenario columns, in the order of a line: "50 A0 00 00 01 03 00 0000".
constexpr std::uint16_t kColumnOffsets[] = {
    taskfile::kStatus,      taskfile::kDriveHead,    taskfile::kCylinderHigh,
    taskfile::kCylinderLow, taskfile::kSectorNumber, taskfile::kSectorCount,
    taskfile::kError,       taskfile::kData,
};

bool parseHex(const std::string& field, std::size_t maxDigits, std::uint16_t& value) {
    if (field.empty() || field.size() > maxDigits) {
        return false;
    }
    unsigned result = 0;
    for (const char c : field) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else {
            return false;
        }
        result = result * 16 + digit;
    }
    value = static_cast<std::uint16_t>(result);
    return true;
}

} // namespace

SimulatedDrive::SimulatedDrive(std::vector<RegisterRow> polls) : m_polls(std::move(polls)) {
    if (m_polls.empty()) {
        throw std::invalid_argument("a simulated drive needs at least one poll");
    }
}

SimulatedDrive SimulatedDrive::runningScript(std::size_t stepCount) {
    std::vector<RegisterRow> polls;
    RegisterRow ready{};
    ready[taskfile::kStatus] = kReady;
    polls.push_back(ready);
    for (std::size_t step = 0; step < stepCount; ++step) {
        RegisterRow running{};
        running[taskfile::kStatus] = kRunning;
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
        if (m_started && m_current + 1 < m_polls.size()) {
            ++m_current;
        }
        m_started = true;
    }
    return static_cast<std::uint8_t>(m_polls[m_current][offset] & 0xFFu);
}

std::uint16_t SimulatedDrive::readWord(std::uint8_t offset) {
    return offset == taskfile::kData ? m_polls[m_current][taskfile::kData] : 0;
}

std::optional<std::vector<RegisterRow>> parseScenario(std::istream& text, std::string& error) {
    std::vector<RegisterRow> polls;
    std::string line;
    for (int lineNumber = 1; std::getline(text, line); ++lineNumber) {
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::vector<std::string> values;
        for (std::string field; fields >> field;) {
            values.push_back(field);
        }
        if (values.empty()) {
            continue;
        }
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (values.size() != 8) {
            error = where + "expected 8 values, found " + std::to_string(values.size());
            return std::nullopt;
        }
        RegisterRow row{};
        for (std::size_t column = 0; column < values.size(); ++column) {
            const std::uint16_t offset = kColumnOffsets[column];
            if (!parseHex(values[column], offset == taskfile::kData ? 4 : 2, row[offset])) {
                error = where + "'" + values[column] + "' is not a hexadecimal register value";
                return std::nullopt;
            }
        }
        polls.push_back(row);
    }
    if (polls.empty()) {
        error = "the scenario has no polls";
        return std::nullopt;
    }
    return polls;
}

} // namespace scandeck
