#pragma once

#include "PollLines.h"
#include "RecordNotes.h"
#include "Result.h"

#include <cstddef>
#include <string>
#include <vector>

namespace scandeck {

/// A day of polls at 10 ms is some 500 MB; a file larger than this is surely no record.
inline constexpr std::size_t kMostPollFileBytes = std::size_t{1} << 30;

/// A record as the report reads it.
struct RecordFile {
    std::vector<PolledLine> polls;
    /// The notes among its comment lines (parseRecordNotes).
    std::vector<RecordNote> notes;
};

/// The polls and notes of the record file at `path`. A failure begins with the path: a file
/// that cannot be read, is no regular file, is larger than kMostPollFileBytes, or whose text is
/// not polls (naming the line).
Result<RecordFile> readRecordFile(const std::string& path);

/// The polls of the record or scenario file at `path`, failing as readRecordFile does.
Result<std::vector<PolledLine>> readPollFile(const std::string& path);

} // namespace scandeck
