#include "PollLines.h"

#include "HexDigits.h"

#include <array>

namespace scandeck {
namespace {

// Columns in the order of a line: "50 A0 00 00 01 03 00 0000".
constexpr std::array<std::uint16_t, taskfile::kRegisterCount> kColumnOffsets = {
    taskfile::kStatus,      taskfile::kDriveHead,    taskfile::kCylinderHigh,
    taskfile::kCylinderLow, taskfile::kSectorNumber, taskfile::kSectorCount,
    taskfile::kError,       taskfile::kData,
};

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// A register value of at most `maxDigits` hexadecimal digits.
std::optional<std::uint16_t> registerValue(std::string_view field, std::size_t maxDigits) {
    const std::optional<std::uint64_t> value = parseHexDigits(field);
    if (!value || field.size() > maxDigits) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(*value);
}

// Splits a line at blanks; fields past the capacity of `fields` are only counted.
std::size_t splitFields(std::string_view line, std::array<std::string_view, 10>& fields) {
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && isBlank(line[pos])) {
            ++pos;
        }
        const std::size_t start = pos;
        while (pos < line.size() && !isBlank(line[pos])) {
            ++pos;
        }
        if (pos > start) {
            if (count < fields.size()) {
                fields[count] = line.substr(start, pos - start);
            }
            ++count;
        }
    }
    return count;
}

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

} // namespace

std::string registerColumns(const RegisterRow& registers) {
    std::string out;
    out.reserve(26);
    for (const std::uint16_t offset : kColumnOffsets) {
        const unsigned value = registers[offset];
        const unsigned digits = offset == taskfile::kData ? 4 : 2;
        if (!out.empty()) {
            out += ' ';
        }
        for (unsigned digit = digits; digit > 0; --digit) {
            out += kHexDigits[(value >> ((digit - 1) * 4)) & 0xFu];
        }
    }
    return out;
}

Result<std::vector<PolledLine>> parsePollLines(std::string_view text) {
    std::vector<PolledLine> polls;
    std::size_t lineNumber = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        ++lineNumber;
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        line = line.substr(0, line.find('#'));

        std::array<std::string_view, 10> fields;
        const std::size_t count = splitFields(line, fields);
        if (count == 0) {
            continue;
        }
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        PolledLine poll;
        poll.line = lineNumber;
        std::size_t first = 0;
        // A register value never holds a colon; a time always does.
        if (fields[0].find(':') != std::string_view::npos) {
            poll.time = parseRecordTime(fields[0]);
            if (!poll.time) {
                return failure(where + quoted(fields[0]) +
                               " is not a time (YYYY-MM-DDTHH:MM:SS.mmm+HH:MM)");
            }
            first = 1;
        }
        if (count - first != kColumnOffsets.size()) {
            return failure(where + "expected 8 values" + (first == 1 ? " after the time" : "") +
                           ", found " + std::to_string(count - first));
        }
        for (std::size_t column = 0; column < kColumnOffsets.size(); ++column) {
            const std::uint16_t offset = kColumnOffsets[column];
            const std::string_view field = fields[first + column];
            const auto value = registerValue(field, offset == taskfile::kData ? 4 : 2);
            if (!value) {
                return failure(where + quoted(field) + " is not a hexadecimal register value");
            }
            poll.registers[offset] = *value;
        }
        polls.push_back(poll);
    }
    if (polls.empty()) {
        return failure("the scenario has no polls");
    }
    return polls;
}

} // namespace scandeck
