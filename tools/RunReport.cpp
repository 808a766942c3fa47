#include "RunReport.h"

#include "StatusByte.h"

#include <cstdio>
#include <optional>

namespace scandeck {

namespace {

std::uint8_t byteAt(const PolledLine& poll, std::uint16_t offset) {
    return static_cast<std::uint8_t>(poll.registers[offset] & 0xFFu);
}

// Collects the steps of the self-scan that is open, as the analysis finds them.
class SelfScanBuilder {
public:
    explicit SelfScanBuilder(std::size_t firstPoll, bool startSeen) {
        m_scan.firstPoll = firstPoll;
        m_scan.startSeen = startSeen;
    }

    void step(std::size_t index, std::uint8_t step) {
        // The new step ends the one before it at the same poll, so steps adjoin: step 3 from poll
        // 4 and step 5 from poll 9 make step 3 last from poll 4 to poll 9.
        closeStep(index);
        m_scan.steps.push_back({step, index, index});
    }

    SelfScan finish(std::size_t endPoll, bool endSeen) {
        closeStep(endPoll);
        m_scan.endPoll = endPoll;
        m_scan.endSeen = endSeen;
        return std::move(m_scan);
    }

private:
    void closeStep(std::size_t endPoll) {
        if (!m_scan.steps.empty()) {
            m_scan.steps.back().endPoll = endPoll;
        }
    }

    SelfScan m_scan;
};

// Builds the report poll by poll and note by note, by the rule of the window's monitor.
class RecordAnalyser {
public:
    explicit RecordAnalyser(RunReport& report) : m_report(report) {}

    void poll(std::size_t index, const PolledLine& poll) {
        const std::uint8_t status = byteAt(poll, taskfile::kStatus);
        const PollFindings found = analysePoll(m_prevStatus, poll.registers, m_run);
        if (found.ended || found.overtaken) {
            m_report.selfScans.push_back(m_open->finish(index, found.ended));
            if (found.ended) {
                m_report.selfScans.back().endStatus = found.endStatus;
                m_report.selfScans.back().endError = found.endError;
            }
            m_open.reset();
        }
        if (found.started || found.foundRunning) {
            m_open.emplace(index, found.started);
        }
        if (found.newStep) {
            m_open->step(index, *found.step);
        }
        if (found.errorChange) {
            m_report.errorChanges.push_back(
                {index, found.errorChange->from, found.errorChange->to, found.errorChange->step});
        }
        std::vector<StatusRun>& runs = m_report.statusRuns;
        if (runs.empty() || runs.back().status != status || m_newChannel) {
            m_newChannel = false;
            runs.push_back({index, index + 1, status});
        } else {
            runs.back().endPoll = index + 1;
        }
        m_prevStatus = status;
    }

    /// `note` comes before the poll `nextPoll` (the number of polls after the last one).
    void note(const RecordNote& note, std::size_t nextPoll) {
        using Kind = RecordNote::Kind;
        switch (note.kind) {
        case Kind::RunBegins:
            // A new window: nothing carries over from the last run.
            if (nextPoll > 0) {
                finish(nextPoll, true);
            }
            if (openGap()) {
                m_report.gaps.back().editorClosed = true;
            }
            m_run = {};
            break;
        case Kind::MonitoringOff:
            m_report.gaps.push_back({*note.time, note.by, std::nullopt, {}, false});
            break;
        case Kind::MonitoringOn:
            if (openGap()) {
                m_report.gaps.back().on = note.time;
                m_report.gaps.back().onBy = note.by;
            }
            break;
        case Kind::ChannelSwitch:
            // Another drive from here on: nothing of the last one's run carries over.
            if (nextPoll > 0 && m_open) {
                finish(nextPoll);
                m_report.selfScans.back().channelSwitched = true;
            }
            m_report.channelSwitches.push_back({*note.time, nextPoll, note.source});
            m_run = {};
            m_newChannel = true;
            break;
        }
        // Switched on again, the monitor compares the next status with 0.
        m_prevStatus = 0;
    }

    /// Ends the self-scan that is still open at the poll before `nextPoll`.
    void finish(std::size_t nextPoll, bool editorClosed = false) {
        if (!m_open) {
            return;
        }
        m_report.selfScans.push_back(m_open->finish(nextPoll - 1, false));
        m_report.selfScans.back().editorClosed = editorClosed;
        m_open.reset();
    }

private:
    bool openGap() const {
        return !m_report.gaps.empty() && !m_report.gaps.back().on &&
               !m_report.gaps.back().editorClosed;
    }

    RunReport& m_report;
    std::optional<SelfScanBuilder> m_open;
    RunState m_run;
    std::uint8_t m_prevStatus = 0; // as after switching monitoring on
    bool m_newChannel = false;     // the next poll begins a status run of its own
};

} // namespace

Result<RunReport> analyseRecord(std::vector<PolledLine> polls,
                                const std::vector<RecordNote>& notes) {
    if (polls.empty()) {
        return failure("the record has no polls");
    }
    RunReport report;
    report.times.reserve(polls.size());
    for (const PolledLine& poll : polls) {
        if (!poll.time) {
            return failure("line " + std::to_string(poll.line) + ": the poll has no time");
        }
        const std::int64_t time = poll.time->epochMs;
        // A running maximum: 100, 90, 120 becomes 100, 100, 120. The polls keep their own times.
        report.times.push_back(report.times.empty() ? time : std::max(time, report.times.back()));
    }

    RecordAnalyser analyser(report);
    std::size_t nextNote = 0;
    for (std::size_t i = 0; i < polls.size(); ++i) {
        // Applies the notes that stand before poll `i`, which is also the number of polls already
        // analysed. Both lists must be in line order.
        for (; nextNote < notes.size() && notes[nextNote].line < polls[i].line; ++nextNote) {
            analyser.note(notes[nextNote], i);
        }
        analyser.poll(i, polls[i]);
    }
    for (; nextNote < notes.size(); ++nextNote) {
        analyser.note(notes[nextNote], polls.size());
    }
    // Comes after the last notes, since a RunBegins among them must close the self-scan as cut off
    // by the editor.
    analyser.finish(polls.size());
    report.polls = std::move(polls);
    return report;
}

std::string durationText(std::int64_t ms) {
    const char* sign = ms < 0 ? "-" : "";
    // Negated as unsigned, because the smallest 64-bit value has no positive counterpart.
    const std::uint64_t magnitude =
        ms < 0 ? 0 - static_cast<std::uint64_t>(ms) : static_cast<std::uint64_t>(ms);
    char text[48];
    std::snprintf(text, sizeof text, "%s%llu:%02u:%02u.%03u", sign,
                  static_cast<unsigned long long>(magnitude / 3600000),
                  static_cast<unsigned>(magnitude / 60000 % 60),
                  static_cast<unsigned>(magnitude / 1000 % 60),
                  static_cast<unsigned>(magnitude % 1000));
    return text;
}

} // namespace scandeck
