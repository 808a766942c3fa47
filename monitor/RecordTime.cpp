/*
 * Converts between instants and the date-and-time text of a record. An instant is kept as UTC
 * milliseconds plus an offset in minutes; writing adds the offset and splits the sum into days and
 * time of day, while parsing goes the other way and subtracts it. The calendar arithmetic is done
 * here on day counts, so only localRecordTime depends on the computer's time zone, through
 * utcOffsetMinutes.
 */
#include "RecordTime.h"

#include "UtcOffset.h"

#include <cstdio>
#include <ctime>

namespace scandeck {
namespace {

constexpr std::int64_t kMsPerMinute = std::int64_t{60} * 1000;
constexpr std::int64_t kMsPerDay = kMsPerMinute * 60 * 24;

struct CivilDate {
    std::int64_t year;
    int month; // 1-12
    int day;   // 1-31
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back (eras of 400 years).
std::int64_t daysFromCivil(const CivilDate& date) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end of a year.
    const std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
    // Division truncates toward zero, so a negative year is shifted by 399 first to round down;
    // yearOfEra then stays within 0-399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t shiftedMonth = date.month > 2 ? date.month - 3 : date.month + 9;
    // (153 * m + 2) / 5 gives the days before month m counted from March: 0 for March, 31 for
    // April, 61 for May.
    const std::int64_t dayOfYear = (153 * shiftedMonth + 2) / 5 + date.day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 1970-01-01, era 4 gives 584388 and dayOfEra is 135080, together 719468, so the result is 0.
    return era * 146097 + dayOfEra - 719468;
}

CivilDate civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes the leap days out before dividing by 365. The last term matters on the last day of an
    // era: 146096 becomes 145999 and gives year 399, where 146000 would give 400.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula of daysFromCivil: day 306 gives 1532 / 153 = 10, which is January,
    // and its day of the month is 306 - 306 + 1 = 1.
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const auto day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const auto month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// `month` must be 1-12, since it indexes the table unchecked.
int daysInMonth(std::int64_t year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Rounds down for a positive divisor, where plain division rounds toward zero: -1 by 1000 gives
// -1, not 0.
std::int64_t floorDiv(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

// "2025-03-14", separator, "13:05:09.123" of the local time.
std::string localText(const RecordTime& time, char separator) {
    const std::int64_t local = time.epochMs + time.offsetMinutes * kMsPerMinute;
    // Rounding down keeps msOfDay from going negative before 1970: a local value of -1 gives day
    // -1 and 86399999 ms, which is 1969-12-31 23:59:59.999.
    const std::int64_t days = floorDiv(local, kMsPerDay);
    const std::int64_t msOfDay = local - days * kMsPerDay;
    const CivilDate date = civilFromDays(days);
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d%c%02d:%02d:%02d.%03d",
                  static_cast<long long>(date.year), date.month, date.day, separator,
                  static_cast<int>(msOfDay / 3600000), static_cast<int>(msOfDay / 60000 % 60),
                  static_cast<int>(msOfDay / 1000 % 60), static_cast<int>(msOfDay % 1000));
    return text;
}

// Reads exactly `count` decimal digits at `pos`, moving past them.
bool readDigits(std::string_view text, std::size_t& pos, std::size_t count, int& value) {
    // `pos` never passes the end of the text, so the unsigned subtraction cannot wrap. On failure
    // `pos` stays put, but `value` may already be overwritten.
    if (text.size() - pos < count) {
        return false;
    }
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    pos += count;
    return true;
}

bool readChar(std::string_view text, std::size_t& pos, char expected) {
    if (pos < text.size() && text[pos] == expected) {
        ++pos;
        return true;
    }
    return false;
}

} // namespace

RecordTime localRecordTime(std::chrono::system_clock::time_point instant) {
    using namespace std::chrono;
    const std::int64_t epochMs = duration_cast<milliseconds>(instant.time_since_epoch()).count();
    const auto seconds = static_cast<std::time_t>(floorDiv(epochMs, 1000));
    RecordTime time;
    time.epochMs = epochMs;
    // When no offset can be had, the default 0 stays and the time is written with "+00:00"; the
    // instant is the same either way.
    if (const std::optional<std::int32_t> offset = utcOffsetMinutes(seconds)) {
        time.offsetMinutes = *offset;
    }
    return time;
}

std::string recordTimeText(const RecordTime& time) {
    std::string text = localText(time, 'T');
    if (time.hasOffset) {
        // The sign is written apart from the hours because -30 / 60 is 0 and would lose it: -30
        // becomes "-00:30".
        const std::int32_t offset =
            time.offsetMinutes < 0 ? -time.offsetMinutes : time.offsetMinutes;
        char zone[16];
        std::snprintf(zone, sizeof zone, "%c%02d:%02d", time.offsetMinutes < 0 ? '-' : '+',
                      static_cast<int>(offset / 60), static_cast<int>(offset % 60));
        text += zone;
    }
    return text;
}

std::string clockText(const RecordTime& time) {
    return localText(time, ' ');
}

std::optional<RecordTime> parseRecordTime(std::string_view text) {
    std::size_t pos = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int ms = 0;
    if (!readDigits(text, pos, 4, year) || !readChar(text, pos, '-') ||
        !readDigits(text, pos, 2, month) || !readChar(text, pos, '-') ||
        !readDigits(text, pos, 2, day) || !readChar(text, pos, 'T') ||
        !readDigits(text, pos, 2, hour) || !readChar(text, pos, ':') ||
        !readDigits(text, pos, 2, minute) || !readChar(text, pos, ':') ||
        !readDigits(text, pos, 2, second)) {
        return std::nullopt;
    }
    // The fraction may be missing, which leaves ms at 0, but a point must be followed by three
    // digits.
    if (readChar(text, pos, '.') && !readDigits(text, pos, 3, ms)) {
        return std::nullopt;
    }
    // The month is tested before daysInMonth is called, which relies on it. A leap second, written
    // as 60, is refused.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59) {
        return std::nullopt;
    }
    RecordTime time;
    // Whatever follows the seconds or fraction has to be an offset. "Z" counts as one, so
    // recordTimeText writes such a time back with "+00:00".
    time.hasOffset = pos < text.size();
    if (readChar(text, pos, 'Z')) {
        time.offsetMinutes = 0;
    } else if (pos < text.size()) {
        const char sign = text[pos++];
        int offsetHours = 0;
        int offsetMinutes = 0;
        if ((sign != '+' && sign != '-') || !readDigits(text, pos, 2, offsetHours) ||
            !readChar(text, pos, ':') || !readDigits(text, pos, 2, offsetMinutes) ||
            offsetHours > 23 || offsetMinutes > 59) {
            return std::nullopt;
        }
        time.offsetMinutes = (sign == '-' ? -1 : 1) * (offsetHours * 60 + offsetMinutes);
    }
    // Refuses text left over after the offset, such as a blank.
    if (pos != text.size()) {
        return std::nullopt;
    }
    const std::int64_t localMs = daysFromCivil({year, month, day}) * kMsPerDay +
                                 ((hour * 60 + minute) * 60 + second) * std::int64_t{1000} + ms;
    // Local time minus offset is UTC: "1970-01-01T01:00:00+01:00" has localMs 3600000, less 60 *
    // 60000, which gives 0.
    time.epochMs = localMs - time.offsetMinutes * kMsPerMinute;
    return time;
}

} // namespace scandeck
