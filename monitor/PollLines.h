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

/// Reads polls, one a line: an optional time (recordTimeText's form) and the eight register
/// values in hexadecimal, Data up to four digits, the others up to two. Blank lines and text
/// after '#' are ignored. Fails, naming the line, on any other line, and when there is no poll.
Result<std::vector<PolledLine>> parsePollLines(std::string_view text);

} // namespace scandeck
