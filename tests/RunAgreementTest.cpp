// The window's monitor and the report of a record decide a self-scan's start, end, steps and
// errors by one rule: the same polls, polled by the monitor and recorded for the report, give
// the same lines.

#include "AnalysedRecord.h"
#include "FakePortReader.h"
#include "MonitorPoll.h"
#include "RecordedPolls.h"
#include "RunAnalysis.h"
#include "RunReport.h"
#include "ScriptTable.h"
#include "SimulatedDrive.h"
#include "WordText.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using scandeck::ErrorChange;
using scandeck::RunReport;
using scandeck::SelfScan;
using scandeck::StatusRun;
using scandeck::StepRun;

namespace {

using scandeck::ScriptRow;
using scandeck::ScriptTable;
using testing_records::Poll;

// The table needs a row for each step whose text is looked up; the highest in the cases below is
// 6, while 0x77 comes only with a busy status.
constexpr int kRows = 16;

ScriptTable tableOfRows() {
    ScriptTable table;
    for (int i = 0; i < kRows; ++i) {
        ScriptRow row;
        // The ID differs from the row's number, row 3 getting the byte 0x33, so a line that mixed
        // up step and ID would not match. i stays below 16, so the sum fits in a byte.
        row.subTexts[ScriptRow::kId] =
            "00" + scandeck::byteToText(static_cast<std::uint8_t>(i + 0x30));
        row.subTexts[ScriptRow::kDescription] = "Test number " + std::to_string(i);
        table.appendRow(row);
    }
    return table;
}

// The messages the monitor logs when it polls `polls`, "Show current test" ticked.
std::vector<std::string> monitorLog(const std::vector<Poll>& polls, const ScriptTable& table) {
    scandeck::FakePortReader port;
    port.OpenDriver();
    // These four outlive the loop because each poll is judged against what the polls before it
    // left here. Started afresh for every poll, a drive that keeps running would look newly found
    // each time.
    std::uint8_t curState = 0;
    std::uint8_t prevState = 0;
    // No step in the cases is 0xFF, so even step 0 differs from this start value.
    std::uint8_t prevStep = 0xFF;
    scandeck::RunState run;
    std::vector<std::string> log;
    for (const Poll& poll : polls) {
        port.setRegister(scandeck::taskfile::kStatus, poll.status);
        port.setRegister(scandeck::taskfile::kSectorCount, poll.step);
        port.setRegister(scandeck::taskfile::kError, poll.error);
        const scandeck::PollResult result = scandeck::runPoll(
            port, 0x170, {false, true, false}, table, {curState, prevState, prevStep, run});
        log.insert(log.end(), result.logMessages.begin(), result.logMessages.end());
    }
    return log;
}

// The messages that the log holds for what the report found, in the log's order within a poll:
// start or end, the step, the error. A step is announced when it is not the one announced last.
std::vector<std::string> reportedAsLogged(const RunReport& report, const ScriptTable& table) {
    // The report keeps self-scans and Error changes in separate lists, while the log mixes them
    // poll by poll. Each line is therefore filed under its poll and kind first, and the kinds are
    // put in order at the end.
    struct AtPoll {
        std::vector<std::string> startOrEnd;
        std::vector<std::string> step;
        std::vector<std::string> error;
    };
    std::map<std::size_t, AtPoll> lines;
    // Lies outside the range of a byte, so the first step is announced whatever its number. It is
    // kept across self-scans: with polls 50, 10 step 5, 50, 10 step 5, 10 step 6, 50, the second
    // self-scan logs its start but not step 5 again, which gives 4 + 4 = 8 lines.
    int announced = -1;
    for (const SelfScan& scan : report.selfScans) {
        if (scan.startSeen) {
            lines[scan.firstPoll].startOrEnd.emplace_back("Selfscan running!");
        }
        for (const StepRun& run : scan.steps) {
            if (run.step == announced) {
                continue;
            }
            announced = run.step;
            lines[run.firstPoll].step.push_back(
                "Test " + scandeck::byteToText(run.step) +
                " (ID = " + table.subText(run.step, ScriptRow::kId) + ", " +
                table.subText(run.step, ScriptRow::kDescription) + ") running.");
        }
        if (scan.endSeen) {
            lines[scan.endPoll].startOrEnd.emplace_back("Selfscan has interrupted or has ended!");
            lines[scan.endPoll].startOrEnd.push_back(
                scandeck::selfScanEndLine(scan.endStatus, scan.endError));
        }
    }
    for (const ErrorChange& change : report.errorChanges) {
        // The monitor logs an Error change only with a step, so a change without one is left out;
        // reading change.step below also relies on this check.
        if (change.step) {
            lines[change.poll].error.push_back(
                scandeck::errorChangeLine({change.from, change.to, change.step},
                                          table.subText(*change.step, ScriptRow::kId)));
        }
    }
    std::vector<std::string> log;
    // The map runs through its keys in ascending order, so the lines come out by poll, whatever
    // order the loops above filed them in.
    for (const auto& [poll, at] : lines) {
        for (const auto* kind : {&at.startOrEnd, &at.step, &at.error}) {
            log.insert(log.end(), kind->begin(), kind->end());
        }
    }
    return log;
}

TEST(RunAgreement, TheMonitorLogsWhatTheReportFindsInTheSamePolls) {
    struct Case {
        const char* what;
        std::vector<Poll> polls;
        std::size_t lines; // that the monitor logs, so that no case is empty by mistake
    };
    // In the first case the 6 lines are the start, steps 0, 1 and 2, and two lines for the end;
    // the busy poll's 0x77 is not taken for a step, and the return to step 1 after it adds
    // nothing.
    const std::vector<Case> cases = {
        {"a clean run with a busy poll",
         {{0x50}, {0x10, 0}, {0x10, 0}, {0x10, 1}, {0x90, 0x77}, {0x10, 1}, {0x10, 2}, {0x50}},
         6},
        {"errors during steps, and one with the end",
         {{0x50},
          {0x10, 0},
          {0x10, 0, 0x40},
          {0x10, 1, 0x40},
          {0x90, 1, 0x00},
          {0x10, 1, 0x10},
          {0x51, 1, 0x04}},
         8},
        {"running when monitoring began", {{0x10, 3}, {0x10, 3, 0x01}, {0x10, 4}, {0xD0}}, 6},
        {"an end seen only through a busy poll, then a new start",
         {{0x50}, {0x10, 0}, {0x80}, {0x50, 0, 0x04}, {0x10, 1, 0x04}, {0x50, 1, 0x04}},
         7},
        {"the same step ends one self-scan and begins the next",
         {{0x50}, {0x10, 5}, {0x50}, {0x10, 5}, {0x10, 6}, {0x50}},
         8},
        {"Error changes outside a self-scan are no log lines",
         {{0x50}, {0x50, 0, 0x04}, {0x10, 0, 0x04}, {0x10, 0, 0x00}, {0x50, 0, 0x40}, {0x50}},
         5},
        {"the ERR bit while running",
         {{0x50}, {0x10, 0}, {0x11, 0, 0x04}, {0x10, 1, 0x04}, {0x51}},
         6},
    };
    const ScriptTable table = tableOfRows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One list of polls takes both ways: written as a record and analysed here, set register
        // by register in the fake port below.
        const RunReport report = testing_records::analysed(testing_records::recordText(c.polls));
        const std::vector<std::string> logged = monitorLog(c.polls, table);
        EXPECT_EQ(logged, reportedAsLogged(report, table));
        EXPECT_EQ(logged.size(), c.lines);
    }
}

TEST(RunAgreement, TheExampleScenarioIsAWholeSelfScanThatEndsWithAnError) {
    const auto rows = scandeck::readScenarioFile(SCANDECK_EXAMPLE_SCENARIO);
    // The rows are read through the result below, so a file that cannot be read has to stop the
    // test here.
    ASSERT_TRUE(rows.ok()) << rows.error();
    std::vector<Poll> polls;
    for (const scandeck::RegisterRow& row : *rows) {
        polls.push_back({static_cast<std::uint8_t>(row[scandeck::taskfile::kStatus]),
                         static_cast<std::uint8_t>(row[scandeck::taskfile::kSectorCount]),
                         static_cast<std::uint8_t>(row[scandeck::taskfile::kError])});
    }
    const RunReport report = testing_records::analysed(testing_records::recordText(polls));
    const ScriptTable table = tableOfRows();
    EXPECT_EQ(monitorLog(polls, table), reportedAsLogged(report, table));

    ASSERT_EQ(report.selfScans.size(), 1u);
    const SelfScan& scan = report.selfScans.front();
    EXPECT_TRUE(scan.startSeen && scan.endSeen);
    EXPECT_EQ(scan.endStatus, 0x51);
    EXPECT_EQ(scan.endError, 0x04);
    EXPECT_EQ(scan.steps.size(), 7u);
    std::vector<std::uint8_t> errors;
    for (const ErrorChange& change : report.errorChanges) {
        EXPECT_TRUE(change.step.has_value()) << "every error is one of the self-scan";
        errors.push_back(change.to);
    }
    // Two errors come and go and the third stays, which is why the last value equals the end's
    // Error, 0x04.
    EXPECT_EQ(errors, (std::vector<std::uint8_t>{0x40, 0x00, 0x10, 0x00, 0x04}));
    EXPECT_NE(std::find_if(report.statusRuns.begin(), report.statusRuns.end(),
                           [](const StatusRun& run) { return run.status == 0x90; }),
              report.statusRuns.end())
        << "the drive is busy between steps";
}

} // namespace
