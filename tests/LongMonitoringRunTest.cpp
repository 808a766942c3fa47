// A long run of polls against the simulated drive with random registers and switches over a
// table of 496 rows, the most a load can bring.
#include "FakePortReader.h"
#include "MonitorPoll.h"
#include "ScriptTable.h"
#include "TaskFile.h"
#include "WordText.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

using scandeck::FakePortReader;
namespace taskfile = scandeck::taskfile;

constexpr int kPolls = 100000;
constexpr int kRows = 496;

// IDs start at 0x0100 and descriptions carry the row number, so row 16 has ID 0x0110 and "<b>step
// 16</b>". A log line that takes a text from the wrong row, or its ID from the step, cannot match.
scandeck::ScriptTable tableOfRows(int count) {
    scandeck::ScriptTable table;
    for (int i = 0; i < count; ++i) {
        scandeck::ScriptRow row;
        row.subTexts[0] = scandeck::wordToText(static_cast<std::uint16_t>(0x0100 + i));
        for (std::size_t k = 1; k < 8; ++k) {
            row.subTexts[k] = "0000";
        }
        row.subTexts[8] = "<b>step " + std::to_string(i) + "</b>";
        table.appendRow(row);
    }
    return table;
}

// Mostly the status bytes that the recognition turns on, sometimes any byte.
std::uint8_t randomStatus(std::mt19937& random) {
    static const std::uint8_t interesting[] = {0x10, 0x10, 0x50, 0x51, 0xD0, 0xD1, 0x00, 0xFF};
    std::uniform_int_distribution<int> pick(0, 9);
    // Values 0 to 7 pick from the list, where 0x10 stands twice; 8 and 9 give any byte.
    const int choice = pick(random);
    if (choice < 8) {
        return interesting[choice];
    }
    return static_cast<std::uint8_t>(random() & 0xFF);
}

} // namespace

TEST(LongMonitoringRun, EveryTestLineNamesTheRowTheStepSelects) {
    const scandeck::ScriptTable table = tableOfRows(kRows);
    FakePortReader port;
    port.OpenDriver();
    std::mt19937 random(20240617);
    std::uint8_t curState = 0;
    std::uint8_t prevState = 0;
    std::uint8_t prevStep = 0xFF;
    scandeck::RunState run;
    int testLines = 0;
    int selections = 0;

    // Seven times in eight the step is poll / 4 cut to a byte: it stays for four polls and returns
    // to 0 at poll 1024. Being a byte, it cannot exceed 255 and so always names a row of the
    // table.
    for (int poll = 0; poll < kPolls; ++poll) {
        const std::uint8_t status = randomStatus(random);
        // Steps mostly run in order, as a drive reports them, with jumps now and then.
        const auto step = static_cast<std::uint8_t>(
            random() % 8 == 0 ? random() : static_cast<std::uint32_t>(poll / 4));
        port.setRegister(taskfile::kStatus, status);
        port.setRegister(taskfile::kSectorCount, step);
        for (const std::uint16_t offset :
             {taskfile::kData, taskfile::kError, taskfile::kSectorNumber, taskfile::kCylinderLow,
              taskfile::kCylinderHigh, taskfile::kDriveHead}) {
            // The other registers hold noise, which must not affect the row selected or the text
            // of a test line.
            port.setRegister(offset, static_cast<std::uint16_t>(random()));
        }
        scandeck::PollSwitches switches;
        switches.checkData = random() % 2 == 0;
        switches.curTest = random() % 8 != 0;
        switches.enSnd = random() % 2 == 0;
        // Saved before the poll, which overwrites prevStep with the new step.
        const std::uint8_t stepBefore = prevStep;
        // Forgets the reads so far, so that the limit of eight below applies to this poll alone.
        port.clearReads();

        // The braces hand over the locals themselves. runPoll writes the new states into them, and
        // they carry the run from one poll to the next.
        const scandeck::PollResult result = scandeck::runPoll(
            port, taskfile::kSecondaryBase, switches, table, {curState, prevState, prevStep, run});

        ASSERT_LE(port.byteReads().size() + port.wordReads().size(), 8u) << "poll " << poll;
        ASSERT_EQ(curState, status) << "poll " << poll;
        if (result.selection == scandeck::SelectionAction::Select) {
            ASSERT_EQ(result.selectIndex, step) << "poll " << poll;
            ++selections;
        }
        for (const std::string& line : result.logMessages) {
            if (line.rfind("Test ", 0) != 0) {
                continue;
            }
            ++testLines;
            ASSERT_EQ(result.selection, scandeck::SelectionAction::Select) << "poll " << poll;
            const int row = result.selectIndex;
            // For step 0x10 the line reads "Test 10 (ID = 0110, <b>step 16</b>) running.", with
            // the markup of the description kept as it is.
            ASSERT_EQ(line, "Test " + scandeck::byteToText(step) + " (ID = " +
                                table.subText(row, 0) + ", " + table.subText(row, 8) + ") running.")
                << "poll " << poll;
            // A test line may come only when the step has changed, not on each poll that finds the
            // same step.
            ASSERT_NE(step, stepBefore) << "poll " << poll;
            ASSERT_EQ(prevStep, step) << "poll " << poll;
        }
    }
    // The run must have exercised what it checks.
    EXPECT_GT(testLines, 1000);
    // Guards against a run that passes because hardly any poll selected a row.
    EXPECT_GT(selections, kPolls / 2);
}
