#include "RunReportText.h"

#include "EscapedText.h"
#include "JsonText.h"
#include "RegisterBits.h"
#include "RunAnalysis.h"
#include "ShownText.h"
#include "StatusByte.h"
#include "WordText.h"

#include <algorithm>

namespace scandeck {

namespace {

// The dereference rests on analyseRecord, which refuses a record with a poll that has no time.
// This is the poll's own time, not the held one in report.times, so after a clock was set back two
// printed times can differ by something else than the printed duration.
const RecordTime& timeOf(const RunReport& report, std::size_t poll) {
    return *report.polls[poll].time;
}

std::uint8_t errorAt(const RunReport& report, std::size_t poll) {
    return static_cast<std::uint8_t>(report.polls[poll].registers[taskfile::kError] & 0xFFu);
}

// Counts bytes and never cuts: a text longer than `width` stays whole and pushes the columns after
// it to the right.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) {
        text.resize(width, ' ');
    }
    return text;
}

std::string withoutTrailingBlanks(std::string text) {
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

std::string startText(const RunReport& report, const SelfScan& scan) {
    const std::string when = clockText(timeOf(report, scan.firstPoll));
    if (scan.startSeen) {
        return "started " + when;
    }
    // Poll 0 has no poll before it that could show ready. A later self-scan can lack its start
    // too, for instance when monitoring was just switched on and the previous status counts as 0.
    return scan.firstPoll == 0 ? "running at the first poll, " + when
                               : "running from " + when + " (no change from ready seen)";
}

std::string endText(const RunReport& report, const SelfScan& scan) {
    const std::string when = clockText(timeOf(report, scan.endPoll));
    if (scan.endSeen) {
        return "ended " + when;
    }
    if (scan.editorClosed) {
        return "still running when the editor was closed, " + when;
    }
    if (scan.channelSwitched) {
        return "still running when the channel was switched, " + when;
    }
    if (scan.endPoll + 1 != report.polls.size()) {
        return "not ended when the next one started, " + when;
    }
    // The end can pass unseen: through a busy poll, or while monitoring was off.
    const auto last =
        static_cast<std::uint8_t>(report.polls[scan.endPoll].registers[taskfile::kStatus] & 0xFFu);
    return last == kStatusRunning
               ? "still running at the last poll, " + when
               : "end not seen, Status " + byteToText(last) + " at the last poll, " + when;
}

// Cut off by the record's first or last poll or by the editor's end, the run may have lasted
// longer.
bool cutByRecord(const RunReport& report, const SelfScan& scan) {
    return (!scan.startSeen && scan.firstPoll == 0) || scan.editorClosed || scan.channelSwitched ||
           (!scan.endSeen && scan.endPoll + 1 == report.polls.size());
}

const char* byText(SwitchedBy by) {
    return by == SwitchedBy::Edit ? "Edit" : "the user";
}

// "  09:20:01.000 to 09:22:13.000 (0:02:12.000), off by Edit, on by the user"
std::string gapLine(const MonitoringGap& gap) {
    std::string line = "  " + clockText(gap.off);
    if (gap.on) {
        // The times of notes are not held in order as report.times is, so a clock set back during
        // the gap would give a negative duration without the 0.
        line += " to " + clockText(*gap.on) + " (" +
                durationText(std::max<std::int64_t>(0, gap.on->epochMs - gap.off.epochMs)) + ")";
    }
    line += std::string(", off by ") + byText(gap.offBy);
    if (gap.on) {
        return line + ", on by " + byText(gap.onBy) + '\n';
    }
    return line + (gap.editorClosed ? ", the editor closed before it was on again\n"
                                    : ", not on again in the record\n");
}

std::string bitsInParentheses(std::uint8_t error) {
    return error == 0 ? "" : " (" + errorBitNames(error) + ")";
}

void appendSteps(std::string& out, const RunReport& report, const SelfScan& scan,
                 const StepNames& names) {
    std::size_t durationWidth = 7; // "Ran for"
    for (const StepRun& run : scan.steps) {
        // A first pass finds the widest duration, so that the columns line up: "0:05:09.123" has
        // 11 characters and "27:00:00.000" has 12, so a table with both uses 14 with the two
        // blanks.
        durationWidth = std::max(durationWidth,
                                 durationText(report.msBetween(run.firstPoll, run.endPoll)).size());
    }
    // The 25 is the 23 characters of a clock text and two blanks. The widths here must match those
    // of the rows below.
    std::string heading = "  Step  " + padded("Started", 25) + padded("Ran for", durationWidth + 2);
    if (names.fromModule) {
        heading += "ID    Description";
    }
    out += withoutTrailingBlanks(heading) + '\n';
    for (const StepRun& run : scan.steps) {
        std::string line =
            "  " + padded(byteToText(run.step), 6) +
            padded(clockText(timeOf(report, run.firstPoll)), 25) +
            padded(durationText(report.msBetween(run.firstPoll, run.endPoll)), durationWidth + 2);
        if (names.fromModule) {
            // Null when the step number lies beyond the module's rows. The step is still listed,
            // with dashes filling the ID column.
            const StepInfo* info = names.find(run.step);
            // Escaped before padding, so that the width counts what is printed.
            line += info ? padded(escapeControlCharacters(info->id), 6) +
                               escapeControlCharacters(info->description)
                         : "----  (not in the module)";
        }
        out += withoutTrailingBlanks(line) + '\n';
    }
}

} // namespace

std::string reportText(const RunReport& report, const std::string& recordName,
                       const StepNames& names) {
    const std::size_t last = report.polls.size() - 1;
    std::string out = "Record: " + shownText(recordName) + '\n';
    out += "Polls: " + std::to_string(report.polls.size()) + ", " + clockText(timeOf(report, 0)) +
           " to " + clockText(timeOf(report, last)) + " (" +
           durationText(report.msBetween(0, last)) + ")\n";
    if (report.selfScans.empty()) {
        out += "No self-scan: no poll shows the status 10 (running).\n";
    }
    std::size_t nextSwitch = 0;
    const auto switchesBefore = [&](std::size_t poll) {
        for (; nextSwitch < report.channelSwitches.size() &&
               report.channelSwitches[nextSwitch].firstPoll <= poll;
             ++nextSwitch) {
            const ChannelSwitch& change = report.channelSwitches[nextSwitch];
            out += "Channel switched " + clockText(change.time) + ": now watching " +
                   escapeControlCharacters(change.source) + "; the analysis begins afresh\n";
        }
    };
    for (std::size_t i = 0; i < report.selfScans.size(); ++i) {
        const SelfScan& scan = report.selfScans[i];
        switchesBefore(scan.firstPoll);
        out += "Self-scan " + std::to_string(i + 1) + ": " + startText(report, scan) + ", " +
               endText(report, scan) + ", ran " + (cutByRecord(report, scan) ? "at least " : "") +
               durationText(report.msBetween(scan.firstPoll, scan.endPoll)) + '\n';
        if (scan.endSeen) {
            out += "  Ended " + selfScanEndVerdict(scan.endStatus, scan.endError) + '\n';
        }
        appendSteps(out, report, scan, names);
    }
    switchesBefore(report.polls.size());
    if (!report.gaps.empty()) {
        out += "Monitoring switched off:\n";
        for (const MonitoringGap& gap : report.gaps) {
            out += gapLine(gap);
        }
    }
    const std::uint8_t firstError = errorAt(report, 0);
    out += "Error register: " + byteToText(firstError) + bitsInParentheses(firstError) +
           (report.errorChanges.empty() ? " throughout\n" : " at the first poll\n");
    for (const ErrorChange& change : report.errorChanges) {
        // The step of the self-scan it came in, as the log names it; blank outside one.
        const std::string step = change.step ? "step " + byteToText(*change.step) : "";
        out += withoutTrailingBlanks("  " + clockText(timeOf(report, change.poll)) + "  " +
                                     byteToText(change.from) + " -> " + byteToText(change.to) +
                                     "  " + padded(step, 9) + errorBitNames(change.to)) +
               '\n';
    }
    return out;
}

namespace {

std::string pollTimeJson(const RunReport& report, std::size_t poll) {
    return jsonString(recordTimeText(timeOf(report, poll)));
}

// Without a module the keys "id" and "description" are left out; with a module that lacks the step
// they are null. A reader of the JSON can thus tell the two cases apart.
std::string stepJson(const RunReport& report, const StepRun& run, const StepNames& names) {
    std::string out = "{\"step\":" + jsonString(byteToText(run.step)) +
                      ",\"started\":" + pollTimeJson(report, run.firstPoll) + ",\"durationMs\":" +
                      std::to_string(report.msBetween(run.firstPoll, run.endPoll));
    if (names.fromModule) {
        const StepInfo* info = names.find(run.step);
        out += info ? ",\"id\":" + jsonString(info->id) +
                          ",\"description\":" + jsonString(info->description)
                    : std::string(",\"id\":null,\"description\":null");
    }
    return out + "}";
}

std::string selfScanJson(const RunReport& report, const SelfScan& scan, const StepNames& names) {
    std::string out =
        "{\"started\":" + pollTimeJson(report, scan.firstPoll) +
        ",\"startSeen\":" + (scan.startSeen ? "true" : "false") +
        ",\"ended\":" + pollTimeJson(report, scan.endPoll) +
        ",\"endSeen\":" + (scan.endSeen ? "true" : "false") +
        ",\"editorClosed\":" + (scan.editorClosed ? "true" : "false") +
        ",\"channelSwitched\":" + (scan.channelSwitched ? "true" : "false") +
        ",\"endStatus\":" + (scan.endSeen ? jsonString(byteToText(scan.endStatus)) : "null") +
        ",\"endError\":" + (scan.endSeen ? jsonString(byteToText(scan.endError)) : "null") +
        ",\"durationMs\":" + std::to_string(report.msBetween(scan.firstPoll, scan.endPoll)) +
        ",\"steps\":[";
    for (std::size_t k = 0; k < scan.steps.size(); ++k) {
        out += (k > 0 ? "," : "") + stepJson(report, scan.steps[k], names);
    }
    return out + "]}";
}

std::string gapJson(const MonitoringGap& gap) {
    const auto by = [](SwitchedBy who) {
        return jsonString(who == SwitchedBy::Edit ? "Edit" : "user");
    };
    // "onBy" depends on `on` and not on its own value, since the field holds User by default even
    // when nobody switched monitoring on again.
    return "{\"off\":" + jsonString(recordTimeText(gap.off)) + ",\"offBy\":" + by(gap.offBy) +
           ",\"on\":" + (gap.on ? jsonString(recordTimeText(*gap.on)) : "null") +
           ",\"onBy\":" + (gap.on ? by(gap.onBy) : "null") +
           ",\"editorClosed\":" + (gap.editorClosed ? "true" : "false") + "}";
}

// "bits" names the bits of the new value only, and "step" is null for a change outside a
// self-scan.
std::string errorChangeJson(const RunReport& report, const ErrorChange& change) {
    return "{\"time\":" + pollTimeJson(report, change.poll) +
           ",\"from\":" + jsonString(byteToText(change.from)) +
           ",\"to\":" + jsonString(byteToText(change.to)) +
           ",\"bits\":" + jsonString(errorBitNames(change.to)) +
           ",\"step\":" + (change.step ? jsonString(byteToText(*change.step)) : "null") + "}";
}

} // namespace

std::string reportJson(const RunReport& report, const std::string& recordName,
                       const StepNames& names) {
    const std::size_t last = report.polls.size() - 1;
    std::string out =
        "{\"record\":" + jsonString(recordName) +
        ",\"polls\":" + std::to_string(report.polls.size()) +
        ",\"first\":" + pollTimeJson(report, 0) + ",\"last\":" + pollTimeJson(report, last) +
        ",\"durationMs\":" + std::to_string(report.msBetween(0, last)) + ",\"selfScans\":[";
    for (std::size_t i = 0; i < report.selfScans.size(); ++i) {
        out += (i > 0 ? "," : "") + selfScanJson(report, report.selfScans[i], names);
    }
    out += "],\"gaps\":[";
    for (std::size_t i = 0; i < report.gaps.size(); ++i) {
        out += (i > 0 ? "," : "") + gapJson(report.gaps[i]);
    }
    out += "],\"channelSwitches\":[";
    for (std::size_t i = 0; i < report.channelSwitches.size(); ++i) {
        const ChannelSwitch& change = report.channelSwitches[i];
        out += std::string(i > 0 ? "," : "") +
               "{\"time\":" + jsonString(recordTimeText(change.time)) +
               ",\"firstPoll\":" + std::to_string(change.firstPoll) +
               ",\"source\":" + jsonString(change.source) + "}";
    }
    out += "],\"errorRegister\":{\"first\":" + jsonString(byteToText(errorAt(report, 0))) +
           ",\"changes\":[";
    for (std::size_t i = 0; i < report.errorChanges.size(); ++i) {
        out += (i > 0 ? "," : "") + errorChangeJson(report, report.errorChanges[i]);
    }
    out += "]}}\n";
    return out;
}

} // namespace scandeck
