#pragma once

// The report of a made-up record, for tests whose records are meant to be good.

#include "PollLines.h"
#include "RecordNotes.h"
#include "RunReport.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace testing_records {

/// The report of record text `text`; a record that does not parse or analyse fails the test.
inline scandeck::RunReport analysed(const std::string& text) {
    auto polls = scandeck::parsePollLines(text);
    EXPECT_TRUE(polls.ok()) << polls.error();
    auto report =
        scandeck::analyseRecord(std::move(polls).value(), scandeck::parseRecordNotes(text));
    EXPECT_TRUE(report.ok()) << report.error();
    return std::move(report).value();
}

} // namespace testing_records
