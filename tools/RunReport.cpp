#include "RunReport.h"

#include "StatusByte.h"

#include <cstdio>
#include <optional>

namespace {

std::uint8_t byteAt(const scandeck::PolledLine& poll, std::uint16_t offset) {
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

} // namespace

scandeck::Result<RunReport> analyseRecord(std::vector<scandeck::PolledLine> polls) {
    using namespace scandeck;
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
        report.times.push_back(report.times.empty() ? time : std::max(time, report.times.back()));
    }

    std::optional<SelfScanBuilder> open;
    RunState run;
    std::uint8_t prevStatus = 0; // as after switching monitoring on
    for (std::size_t i = 0; i < polls.size(); ++i) {
        const std::uint8_t status = byteAt(polls[i], taskfile::kStatus);
        const PollFindings found = analysePoll(prevStatus, polls[i].registers, run);
        if (found.ended || found.overtaken) {
            report.selfScans.push_back(open->finish(i, found.ended));
            if (found.ended) {
                report.selfScans.back().endStatus = found.endStatus;
                report.selfScans.back().endError = found.endError;
            }
            open.reset();
        }
        if (found.started || found.foundRunning) {
            open.emplace(i, found.started);
        }
        if (found.newStep) {
            open->step(i, *found.step);
        }
        if (found.errorChange) {
            report.errorChanges.push_back(
                {i, found.errorChange->from, found.errorChange->to, found.errorChange->step});
        }
        if (report.statusRuns.empty() || report.statusRuns.back().status != status) {
            report.statusRuns.push_back({i, i + 1, status});
        } else {
            report.statusRuns.back().endPoll = i + 1;
        }
        prevStatus = status;
    }
    if (open) {
        report.selfScans.push_back(open->finish(polls.size() - 1, false));
    }
    report.polls = std::move(polls);
    return report;
}

std::string durationText(std::int64_t ms) {
    const char* sign = ms < 0 ? "-" : "";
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
