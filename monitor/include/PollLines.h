#pragma once

#include "RecordTime.h"
#include "Result.h"
#include "TaskFile.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scandeck {

/// One poll of a scenario or a record.
struct PolledLine {
    /// Number of the line in its text, from 1.
    std::size_t line = 0;
    /// When the poll was made; scenarios written by hand may leave it out.
    std::optional<RecordTime> time;
    /// The register values.
    RegisterRow registers{};
};

/// The eight register values as a line of a scenario has them, in the order Status, Head,
/// Cylinder High, Cylinder Low, Sector Number, Sector Count, Error, Data: "50 A0 00 00 01 03 00
/// 0000" (Data four hexadecimal digits, the others two).
std::string registerColumns(const RegisterRow& registers);

/// The names of the register columns in registerColumns' order, as a record's header line
/// writes them: "Status Head CylHigh CylLow SecNum SecCount Error Data".
std::string registerColumnNames();

/// Reads polls, one a line: an optional time (recordTimeText's form) and the register values
/// in hexadecimal, Data up to four digits, the others up to two. The values are in the order of
/// registerColumns, or in the order that the last record header line before them names ("#
/// ScanDeck record: ...; time Status Head ..."), where a column of another name is skipped.
/// Blank lines and text after '#' are ignored. Fails, naming the line, on any other line, on a
/// header that does not name every register once, and when there is no poll.
Result<std::vector<PolledLine>> parsePollLines(std::string_view text);

} // namespace scandeck
