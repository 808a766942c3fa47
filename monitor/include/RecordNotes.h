#pragma once

#include "RecordTime.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scandeck {

/// Who switched monitoring on or off: the user with "On/Off", or the Edit command, which
/// switches it off before the parameter editor opens.
enum class SwitchedBy { User, Edit };

/// The note (after the time) of a record's comment line when monitoring is switched on or off:
/// "Monitoring switched off by Edit", "Monitoring switched on by the user".
std::string monitoringNote(bool on, SwitchedBy by);

/// The note (after the time) of a record's comment line when the editor watches another
/// channel from then on: "Now watching " and what the record's first line would name,
/// "channel 0000:00:01.1/1".
std::string channelSwitchNote(const std::string& source);

/// A comment line of a record that tells the report something.
struct RecordNote {
    enum class Kind {
        RunBegins,     ///< the first line of a run of the editor: "# ScanDeck record: ..."
        MonitoringOff, ///< monitoringNote(false, ...)
        MonitoringOn,  ///< monitoringNote(true, ...)
        ChannelSwitch, ///< channelSwitchNote(...): the polls after it are another channel's
    };
    Kind kind = Kind::RunBegins;
    /// Number of the line in its text, from 1, as PolledLine counts them.
    std::size_t line = 0;
    /// When it was written; none for RunBegins.
    std::optional<RecordTime> time;
    SwitchedBy by = SwitchedBy::User;
    /// For ChannelSwitch: what is watched from then on, "channel 0000:00:01.1/1".
    std::string source;
};

/// The notes among the comment lines of a record's text, in order. Other comments, and notes
/// whose time cannot be read, are left out: to the polls they are only comments.
std::vector<RecordNote> parseRecordNotes(std::string_view text);

} // namespace scandeck
