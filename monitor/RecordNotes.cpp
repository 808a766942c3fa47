/*
 * Writes the notes that a record carries between its polls and finds them again in a record's
 * text. parseRecordNotes walks the text line by line, takes a line with the run heading as the
 * start of a run, and gives the others to switchNote, which looks for a time followed by a known
 * note. Writer and reader share the same wording through kNowWatching and monitoringNote, so a
 * change of wording changes both, and notes in records written earlier are then no longer
 * recognised.
 */
#include "RecordNotes.h"

namespace scandeck {
namespace {

constexpr std::string_view kRunBegins = "# ScanDeck record:";
constexpr std::string_view kNowWatching = "Now watching ";

std::string_view withoutTrailingBlanks(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// "# 2025-03-14T09:20:01.000+01:00 Monitoring switched off by Edit"
std::optional<RecordNote> switchNote(std::string_view line) {
    // On a line shorter than two characters substr gives what there is, so the comparison fails
    // and remove_prefix below is not reached.
    if (line.substr(0, 2) != "# ") {
        return std::nullopt;
    }
    line.remove_prefix(2);
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<RecordTime> time = parseRecordTime(line.substr(0, blank));
    // Blanks at the end, and the '\r' of a file saved with Windows line ends, would otherwise
    // defeat the exact comparison with monitoringNote below.
    const std::string_view note = withoutTrailingBlanks(line.substr(blank + 1));
    if (time && note.substr(0, kNowWatching.size()) == kNowWatching &&
        note.size() > kNowWatching.size()) {
        // The line number stays 0 here and below; parseRecordNotes fills it in, as it alone counts
        // lines.
        RecordNote found{RecordNote::Kind::ChannelSwitch, 0, time, SwitchedBy::User, {}};
        found.source = std::string(note.substr(kNowWatching.size()));
        return found;
    }
    // Tries the four texts monitoringNote can produce instead of taking the line apart, so the
    // match is exact: "Monitoring switched on by Edit, again" is no note.
    for (const bool on : {false, true}) {
        for (const SwitchedBy by : {SwitchedBy::User, SwitchedBy::Edit}) {
            if (time && note == monitoringNote(on, by)) {
                return RecordNote{on ? RecordNote::Kind::MonitoringOn
                                     : RecordNote::Kind::MonitoringOff,
                                  0,
                                  time,
                                  by,
                                  {}};
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::string channelSwitchNote(const std::string& source) {
    return std::string(kNowWatching) + source;
}

std::string monitoringNote(bool on, SwitchedBy by) {
    return std::string("Monitoring switched ") + (on ? "on" : "off") +
           (by == SwitchedBy::Edit ? " by Edit" : " by the user");
}

std::vector<RecordNote> parseRecordNotes(std::string_view text) {
    std::vector<RecordNote> notes;
    std::size_t lineNumber = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        ++lineNumber;
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        std::optional<RecordNote> note;
        if (line.substr(0, kRunBegins.size()) == kRunBegins) {
            note = RecordNote{};
        } else {
            note = switchNote(line);
        }
        if (note) {
            note->line = lineNumber;
            notes.push_back(*note);
        }
    }
    return notes;
}

} // namespace scandeck
