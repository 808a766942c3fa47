/*
 * Loads a record file whole and parses its text twice, once for the polls and once for the notes;
 * readPollFile does the same work and keeps only the polls.
 */
#include "PollFile.h"

#include "ModuleFile.h"

#include <string_view>

namespace scandeck {

Result<RecordFile> readRecordFile(const std::string& path) {
    // The one byte beyond the limit tells a file of exactly kMostPollFileBytes, which is accepted,
    // from a larger one.
    const Result<FileHead> read = readFileHead(path, kMostPollFileBytes + 1);
    if (!read) {
        return failure(path + ": " + read.error(), read.systemError());
    }
    if (read->bytes.size() > kMostPollFileBytes) {
        return failure(path + ": larger than 1 GiB, too large for a record");
    }
    const std::string_view text(reinterpret_cast<const char*>(read->bytes.data()),
                                read->bytes.size());
    Result<std::vector<PolledLine>> polls = parsePollLines(text);
    if (!polls) {
        return failure(path + ": " + polls.error(), polls.systemError());
    }
    return RecordFile{std::move(polls).value(), parseRecordNotes(text)};
}

Result<std::vector<PolledLine>> readPollFile(const std::string& path) {
    Result<RecordFile> record = readRecordFile(path);
    if (!record) {
        return record.failure();
    }
    return std::move(record).value().polls;
}

} // namespace scandeck
