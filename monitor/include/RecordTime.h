#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scandeck {

/// A moment in a record: the instant and the local time's offset from UTC at that instant.
struct RecordTime {
    /// Milliseconds since 1970-01-01 00:00 UTC.
    std::int64_t epochMs = 0;
    /// Local time minus UTC, in minutes.
    std::int32_t offsetMinutes = 0;
    /// Whether the text gave the offset; a time written without one is taken as UTC.
    bool hasOffset = true;

    bool operator==(const RecordTime& other) const {
        return epochMs == other.epochMs && offsetMinutes == other.offsetMinutes &&
               hasOffset == other.hasOffset;
    }
};

/// `instant` in this computer's local time, to the millisecond.
RecordTime localRecordTime(std::chrono::system_clock::time_point instant);

/// The record's form of a time: local date and time to the millisecond and the offset,
/// "2025-03-14T13:05:09.123+01:00" (no offset when the time had none).
std::string recordTimeText(const RecordTime& time);

/// A time as people read it: "2025-03-14 13:05:09.123", local, without the offset.
std::string clockText(const RecordTime& time);

/// Reads "YYYY-MM-DDTHH:MM:SS", an optional ".mmm" and an optional "Z" or "+HH:MM"/"-HH:MM";
/// nothing when the text is no such time or names a day or hour that does not exist.
std::optional<RecordTime> parseRecordTime(std::string_view text);

} // namespace scandeck
