#include "PollLines.h"

#include "HexDigits.h"

#include <algorithm>
#include <array>

namespace scandeck {
namespace {

// One register column of a scenario or a record.
struct RegisterColumn {
    std::string_view name; // in a record's header line
    std::uint16_t offset;
    std::size_t digits;
};

// The columns in the order that records are written and that scenarios without a header have:
// "50 A0 00 00 01 03 00 0000".
constexpr std::array<RegisterColumn, taskfile::kRegisterCount> kColumns = {{
    {"Status", taskfile::kStatus, 2},
    {"Head", taskfile::kDriveHead, 2},
    {"CylHigh", taskfile::kCylinderHigh, 2},
    {"CylLow", taskfile::kCylinderLow, 2},
    {"SecNum", taskfile::kSectorNumber, 2},
    {"SecCount", taskfile::kSectorCount, 2},
    {"Error", taskfile::kError, 2},
    {"Data", taskfile::kData, 4},
}};

// A record's header line, and where its names of the columns begin.
constexpr std::string_view kHeaderStart = "# ScanDeck record: ";
constexpr std::string_view kColumnsStart = "; time ";

// The columns of a line: each field's register column, or nullptr for a column that this
// reader does not know (one that a later version added), which it skips.
using LineColumns = std::vector<const RegisterColumn*>;

LineColumns defaultColumns() {
    LineColumns columns;
    for (const RegisterColumn& column : kColumns) {
        columns.push_back(&column);
    }
    return columns;
}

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

// Splits a line at blanks; fields past `capacity` are only counted.
std::size_t splitFields(std::string_view line, std::vector<std::string_view>& fields,
                        std::size_t capacity) {
    fields.clear();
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
            if (count < capacity) {
                fields.push_back(line.substr(start, pos - start));
            }
            ++count;
        }
    }
    return count;
}

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// The columns that a record's header line names ("...; time Status Head ... Data"), or nothing
// when `line` is no header. A header must name every register once.
Result<std::optional<LineColumns>> headerColumns(std::string_view line) {
    const std::size_t names = line.find(kColumnsStart);
    if (line.substr(0, kHeaderStart.size()) != kHeaderStart || names == std::string_view::npos) {
        return std::optional<LineColumns>();
    }
    std::vector<std::string_view> fields;
    splitFields(line.substr(names + kColumnsStart.size()), fields, line.size());
    LineColumns columns;
    for (const std::string_view name : fields) {
        const auto known = std::find_if(kColumns.begin(), kColumns.end(),
                                        [name](const RegisterColumn& c) { return c.name == name; });
        if (known != kColumns.end() &&
            std::find(columns.begin(), columns.end(), &*known) != columns.end()) {
            return failure("the header names the column " + quoted(name) + " twice");
        }
        columns.push_back(known == kColumns.end() ? nullptr : &*known);
    }
    for (const RegisterColumn& column : kColumns) {
        if (std::find(columns.begin(), columns.end(), &column) == columns.end()) {
            return failure("the header names no column " + quoted(column.name));
        }
    }
    return std::optional<LineColumns>(std::move(columns));
}

// One poll line in the columns `columns`, after its optional time.
Result<PolledLine> pollOfLine(const std::vector<std::string_view>& fields, std::size_t count,
                              const LineColumns& columns, std::size_t lineNumber) {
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
    if (count - first != columns.size()) {
        return failure(where + "expected " + std::to_string(columns.size()) + " values" +
                       (first == 1 ? " after the time" : "") + ", found " +
                       std::to_string(count - first));
    }
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const RegisterColumn* column = columns[c];
        if (column == nullptr) {
            continue;
        }
        const std::string_view field = fields[first + c];
        const auto value = registerValue(field, column->digits);
        if (!value) {
            return failure(where + quoted(field) + " is not a hexadecimal register value");
        }
        poll.registers[column->offset] = *value;
    }
    return poll;
}

} // namespace

std::string registerColumns(const RegisterRow& registers) {
    std::string out;
    out.reserve(26);
    for (const RegisterColumn& column : kColumns) {
        const unsigned value = registers[column.offset];
        const std::size_t digits = column.digits;
        if (!out.empty()) {
            out += ' ';
        }
        for (std::size_t digit = digits; digit > 0; --digit) {
            out += kHexDigits[(value >> ((digit - 1) * 4)) & 0xFu];
        }
    }
    return out;
}

std::string registerColumnNames() {
    std::string names;
    for (const RegisterColumn& column : kColumns) {
        names += (names.empty() ? "" : " ") + std::string(column.name);
    }
    return names;
}

Result<std::vector<PolledLine>> parsePollLines(std::string_view text) {
    std::vector<PolledLine> polls;
    LineColumns columns = defaultColumns();
    std::vector<std::string_view> fields;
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
        Result<std::optional<LineColumns>> header = headerColumns(line);
        if (!header) {
            return header.failure().withContext("line " + std::to_string(lineNumber) + ": ");
        }
        if (header->has_value()) {
            columns = *std::move(header).value();
            continue;
        }
        line = line.substr(0, line.find('#'));
        // Fields past these columns and the time are only counted, for the message.
        const std::size_t count = splitFields(line, fields, columns.size() + 2);
        if (count == 0) {
            continue;
        }
        Result<PolledLine> poll = pollOfLine(fields, count, columns, lineNumber);
        if (!poll) {
            return poll.failure();
        }
        polls.push_back(std::move(poll).value());
    }
    if (polls.empty()) {
        return failure("the scenario has no polls");
    }
    return polls;
}

} // namespace scandeck
