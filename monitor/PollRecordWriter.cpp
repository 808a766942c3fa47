/*
 * Formats the lines of a record and appends them through a file that is opened on first use.
 * append and appendNote both get their opening text from begin, which is the header line if the
 * file had to be opened and empty otherwise, and pass everything to writeAll. Any failure to open
 * or write ends in stop.
 */
#include "PollRecordWriter.h"

#include "PollLines.h"
#include "RecordTime.h"

#include <utility>

namespace scandeck {

std::string recordHeaderLine(const RecordHeader& header) {
    return "# ScanDeck record: " + header.source + ", interval " +
           std::to_string(header.intervalMs) + " ms; time " + registerColumnNames() + "\n";
}

std::string recordPollLine(std::chrono::system_clock::time_point instant,
                           const RegisterRow& registers) {
    return recordTimeText(localRecordTime(instant)) + ' ' + registerColumns(registers) + '\n';
}

PollRecordWriter::PollRecordWriter(std::string path, WallClock clock)
    : m_path(std::move(path)), m_clock(std::move(clock)) {}

PollRecordWriter::~PollRecordWriter() {
    close();
}

Status PollRecordWriter::append(const RegisterRow& registers, const RecordHeader& header) {
    if (m_stopped) {
        return {};
    }
    Result<std::string> text = begin(header);
    if (!text) {
        return text.failure();
    }
    // Header and first poll go out in one writeAll call, so a write that fails partway is cut back
    // to before the header.
    return writeAll(std::move(text).value() + recordPollLine(m_clock(), registers));
}

Status PollRecordWriter::appendNote(const std::string& note, const RecordHeader& header) {
    if (m_stopped) {
        return {};
    }
    Result<std::string> text = begin(header);
    if (!text) {
        return text.failure();
    }
    return writeAll(std::move(text).value() + "# " + recordTimeText(localRecordTime(m_clock())) +
                    " " + note + "\n");
}

Result<std::string> PollRecordWriter::begin(const RecordHeader& header) {
    if (m_fd >= 0) {
        return std::string();
    }
    if (Status opened = open(); !opened) {
        return opened.failure();
    }
    return recordHeaderLine(header);
}

Status PollRecordWriter::stop(std::string reason) {
    close();
    // Without this flag the next append would find m_fd at -1 and have begin open the file again.
    m_stopped = true;
    return failure(std::move(reason));
}

} // namespace scandeck
