#pragma once

#include "Result.h"
#include "TaskFile.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace scandeck {

/// What the first line of a record names.
struct RecordHeader {
    /// What was polled, as the user knows it: "channel 0x170", "simulated drive, scenario x.txt".
    std::string source;
    /// The poll interval when the record began, in milliseconds.
    std::uint32_t intervalMs = 0;
};

/// The comment line that begins a record.
std::string recordHeaderLine(const RecordHeader& header);

/// The line of one poll: its local time (recordTimeText) and registerColumns.
std::string recordPollLine(std::chrono::system_clock::time_point instant,
                           const RegisterRow& registers);

/// Appends one line per poll to a record file, which `scandeck-tool simulate --scenario`
/// replays and `scandeck-tool report` reads. The file is opened at the first poll and kept
/// open; each line goes to the file at once, so a record ends with the last poll written even
/// when the program does not.
class PollRecordWriter {
public:
    /// The source of the polls' times.
    using WallClock = std::function<std::chrono::system_clock::time_point()>;

    /// A writer appending to the file at `path`, taking each poll's time from `clock`.
    explicit PollRecordWriter(std::string path, WallClock clock = &std::chrono::system_clock::now);
    ~PollRecordWriter();
    PollRecordWriter(const PollRecordWriter&) = delete;
    PollRecordWriter& operator=(const PollRecordWriter&) = delete;

    /// Appends the line of a poll that read `registers`, after the header line when this is the
    /// writer's first line. The first failure (a file that cannot be opened or written) is
    /// returned with the system's reason; it stops the writer, which then drops every later poll
    /// without a failure, so that it is reported once.
    Status append(const RegisterRow& registers, const RecordHeader& header);

    /// Appends a comment line with the time and `note` (one line), after the header line when
    /// this is the writer's first line: what happened instead of polls, such as port access
    /// that is off. Fails and stops as append does.
    Status appendNote(const std::string& note, const RecordHeader& header);

    /// The file written.
    const std::string& path() const { return m_path; }
    /// Whether the record's first line is written: the file is open.
    bool begun() const { return m_fd >= 0; }
    /// Whether a failure has stopped the writer.
    bool stopped() const { return m_stopped; }

private:
    /// Opens the file at the first line and gives the header line to write before it.
    Result<std::string> begin(const RecordHeader& header);
    Status open();
    Status writeAll(const std::string& text);
    /// Closes the file for good and gives the failure of `reason`.
    Status stop(std::string reason);
    void close();

    std::string m_path;
    WallClock m_clock;
    int m_fd = -1;
    bool m_stopped = false;
};

} // namespace scandeck
