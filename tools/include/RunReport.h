#pragma once

#include "PollLines.h"
#include "RecordNotes.h"
#include "Result.h"
#include "RunAnalysis.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scandeck {

/// A step that ran: from the first poll that shows it running until the poll that shows the
/// next step, or the end of its self-scan.
struct StepRun {
    /// The step, the Sector Count of the polls that show it.
    std::uint8_t step = 0;
    /// Index of the first poll that shows it.
    std::size_t firstPoll = 0;
    /// Index of the poll whose time ends it.
    std::size_t endPoll = 0;
};

/// One self-scan, recognised by the rule the monitor logs by (analysePoll): it starts where the
/// status changes from ready to running (0x10) and ends where it changes from running back to
/// ready.
struct SelfScan {
    /// Index of the first poll of the run.
    std::size_t firstPoll = 0;
    /// Index of the poll whose time ends it: the ready poll, or the last one seen running.
    std::size_t endPoll = 0;
    /// Whether the change from ready was seen; otherwise the drive was running already at the
    /// first poll (or came to 0x10 from a state that is not ready).
    bool startSeen = false;
    /// Whether the change back to ready was seen; otherwise the record ends, or the next
    /// self-scan starts, or the editor was closed, before it.
    bool endSeen = false;
    /// Whether the editor was closed before the end was seen: the next run of the editor begins
    /// in the record.
    bool editorClosed = false;
    /// Whether the editor was switched to another channel before the end was seen.
    bool channelSwitched = false;
    /// Status and Error of the poll that ends it, when its end was seen.
    std::uint8_t endStatus = 0;
    std::uint8_t endError = 0;
    /// The steps in the order they ran; a step that runs again is listed again.
    std::vector<StepRun> steps;
};

/// A change of the Error register from one poll to the next.
struct ErrorChange {
    /// Index of the poll that shows the new value.
    std::size_t poll = 0;
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    /// The step of the self-scan it came in; none outside a self-scan, as the monitor logs it.
    std::optional<std::uint8_t> step;
};

/// A time in which monitoring was switched off, as the record's notes tell it.
struct MonitoringGap {
    RecordTime off;
    SwitchedBy offBy = SwitchedBy::User;
    /// When it was switched on again; none when it was not in that run of the editor.
    std::optional<RecordTime> on;
    SwitchedBy onBy = SwitchedBy::User;
    /// Whether the editor was closed while monitoring was off.
    bool editorClosed = false;
};

/// A switch to another channel: the polls from `firstPoll` on are another drive's, and the
/// analysis begins afresh there.
struct ChannelSwitch {
    RecordTime time;
    /// Index of the first poll of the new channel; the number of polls when none came.
    std::size_t firstPoll = 0;
    /// What is watched from then on, as the record names it: "channel 0000:00:01.1/1".
    std::string source;
};

/// Polls in a row with the same status.
struct StatusRun {
    std::size_t firstPoll = 0;
    /// Index one past the last poll of the run.
    std::size_t endPoll = 0;
    std::uint8_t status = 0;
};

/// A record read and taken apart into self-scans, steps and changes.
struct RunReport {
    /// The polls, in the record's order.
    std::vector<PolledLine> polls;
    /// Each poll's time in milliseconds since the epoch; never less than the time before it, so
    /// a clock set back during the record makes no negative durations.
    std::vector<std::int64_t> times;
    std::vector<SelfScan> selfScans;
    std::vector<ErrorChange> errorChanges;
    std::vector<StatusRun> statusRuns;
    std::vector<MonitoringGap> gaps;
    std::vector<ChannelSwitch> channelSwitches;

    /// Milliseconds from poll `from` to poll `to`.
    std::int64_t msBetween(std::size_t from, std::size_t to) const {
        return times[to] - times[from];
    }
};

/// Takes a record's polls apart, with its `notes`: at each run of the editor, each switch of
/// monitoring and each switch of the channel the analysis begins as the window's does; no
/// self-scan or status run spans a switch of the channel. Fails, naming the line, when a poll has
/// no time.
Result<RunReport> analyseRecord(std::vector<PolledLine> polls,
                                const std::vector<RecordNote>& notes = {});

/// A duration as hours, minutes, seconds and milliseconds: "0:05:09.123", "27:00:00.000".
std::string durationText(std::int64_t ms);

} // namespace scandeck
