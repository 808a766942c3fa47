#pragma once

// Records made up for tests: polls with a status, a step, an Error value and a time.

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

/// A record's text: the polls one second apart unless they give their own times.
inline std::string recordText(const std::vector<Poll>& polls) {
    std::string text = "# ScanDeck record: channel 0x170, interval 1000 ms\n";
    for (std::size_t i = 0; i < polls.size(); ++i) {
        const Poll& poll = polls[i];
        const long long at = poll.atMs >= 0 ? poll.atMs : static_cast<long long>(i) * 1000;
        const long long sinceMidnight = 9LL * 3600000 + at; // of the 14th
        char line[96];
        std::snprintf(line, sizeof line,
                      "2025-03-%02lldT%02lld:%02lld:%02lld.%03lld+01:00 %02X A0 00 00 01 %02X %02X "
                      "0000\n",
                      14 + sinceMidnight / 86400000, sinceMidnight / 3600000 % 24, at / 60000 % 60,
                      at / 1000 % 60, at % 1000, static_cast<unsigned>(poll.status),
                      static_cast<unsigned>(poll.step), static_cast<unsigned>(poll.error));
        text += line;
    }
    return text;
}

} // namespace testing_records
