#pragma once

// Records made up for tests: polls with a status, a step, an Error value and a time, and the
// comment lines between them.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace testing_records {

/// One made-up poll.
struct Poll {
    std::uint8_t status;
    std::uint8_t step = 0;
    std::uint8_t error = 0;
    /// Milliseconds after 2025-03-14 09:00:00.000 (+01:00).
    std::int64_t atMs = -1;
};

/// A comment line of a made-up record.
struct Note {
    /// The index of the poll it comes before; the number of polls for after the last.
    std::size_t beforePoll;
    /// The note after the time; empty for the first line of a run of the editor.
    std::string note;
    /// Milliseconds after 2025-03-14 09:00:00.000 (+01:00).
    std::int64_t atMs = 0;
};

/// The record's form of the time `atMs` after 2025-03-14 09:00:00.000 (+01:00).
inline std::string timeText(std::int64_t atMs) {
    const long long at = atMs;
    const long long sinceMidnight = 9LL * 3600000 + at; // of the 14th
    char text[80];
    std::snprintf(text, sizeof text, "2025-03-%02lldT%02lld:%02lld:%02lld.%03lld+01:00",
                  14 + sinceMidnight / 86400000, sinceMidnight / 3600000 % 24, at / 60000 % 60,
                  at / 1000 % 60, at % 1000);
    return text;
}

/// A record's text: the polls one second apart unless they give their own times, with `notes`
/// between them.
inline std::string recordText(const std::vector<Poll>& polls, const std::vector<Note>& notes = {}) {
    std::string text = "# ScanDeck record: channel 0x170, interval 1000 ms\n";
    const auto notesBefore = [&](std::size_t poll) {
        for (const Note& note : notes) {
            if (note.beforePoll == poll) {
                text += note.note.empty() ? "# ScanDeck record: channel 0x170, interval 1000 ms\n"
                                          : "# " + timeText(note.atMs) + " " + note.note + "\n";
            }
        }
    };
    for (std::size_t i = 0; i < polls.size(); ++i) {
        notesBefore(i);
        const Poll& poll = polls[i];
        const long long at = poll.atMs >= 0 ? poll.atMs : static_cast<long long>(i) * 1000;
        char line[40];
        std::snprintf(line, sizeof line, " %02X A0 00 00 01 %02X %02X 0000\n",
                      static_cast<unsigned>(poll.status), static_cast<unsigned>(poll.step),
                      static_cast<unsigned>(poll.error));
        text += timeText(at) + line;
    }
    notesBefore(polls.size());
    return text;
}

} // namespace testing_records
