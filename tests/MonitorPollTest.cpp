/*
 * Checks one poll of the drive's registers and what the window should make of it: box texts, log
 * lines, a sound and the row to select. Each test sets registers on a fake port, calls runPoll and
 * examines both the PollResult and the state variables passed in. That state links successive
 * polls: the previous status decides start and end messages, the previous step prevents repeated
 * announcements, and RunState carries the run's error and step. Tests that poll several times
 * therefore depend on the order of their polls.
 */
#include "MonitorPoll.h"

#include "FakePortReader.h"
#include "ScriptTable.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using scandeck::BoxText;
using scandeck::FakePortReader;
using scandeck::PollResult;
using scandeck::PollSwitches;
using scandeck::RegisterBox;
using scandeck::ScriptRow;
using scandeck::ScriptTable;
using scandeck::SelectionAction;

namespace {

// Port of register offset 0. It is 368 in decimal, which is how the recorded reads below name it.
constexpr std::int32_t kBase = 0x170;
const std::string kStart = "Selfscan running!";
const std::string kEnd = "Selfscan has interrupted or has ended!";

// Row i gets the ID "00A" plus the last digit of i, so IDs repeat after ten rows while
// descriptions stay distinct: row 128 has ID 00A8 and "Test number 128".
ScriptTable tableOf(int rows) {
    ScriptTable table;
    for (int i = 0; i < rows; ++i) {
        ScriptRow row;
        row.subTexts[ScriptRow::kId] = "00A" + std::to_string(i % 10);
        row.subTexts[ScriptRow::kDescription] = "Test number " + std::to_string(i);
        table.appendRow(row);
    }
    return table;
}

// A drive on the fake channel and the window's monitor fields, as at start-up.
class PollFixture : public ::testing::Test {
protected:
    PollFixture() { port.OpenDriver(); }

    // Sets status at offset 7 and step at offset 2. The error register is left as it was, so a
    // test that needs an error sets offset 1 itself.
    void setDrive(std::uint8_t status, std::uint8_t step) {
        port.setRegister(7, status);
        port.setRegister(2, step);
    }

    // The switches stand for data, current test and sound, in that order. runPoll updates the
    // fixture's state fields, so a second call continues from the first unless the test resets
    // them.
    PollResult poll(PollSwitches switches) {
        return scandeck::runPoll(port, kBase, switches, table,
                                 {curState, prevState, prevStep, run});
    }

    FakePortReader port;
    // Four rows, so steps 0 to 3 have a row and step 4 is the first without one.
    ScriptTable table = tableOf(4);
    std::uint8_t curState = 0;
    // 0 stands for no earlier poll. Tests also set it back to 0 to act out switching monitoring
    // off and on.
    std::uint8_t prevState = 0;
    // 0xFF means that no step has been announced yet, which lets step 0 count as new.
    std::uint8_t prevStep = 0xFF;
    scandeck::RunState run;
};

struct Transition {
    std::uint8_t prev;
    std::uint8_t cur;
    // Expected lines in the order they are logged; empty where the change of status is not worth a
    // line.
    std::vector<std::string> log;
    std::optional<std::string> sound; // with "Play sound" ticked
};

// Every row of the status transition table, 0x00 standing for the first poll after switching on.
const std::vector<Transition> kTransitions = {
    {0x50, 0x10, {kStart}, "StartSelf.wav"},
    {0x51, 0x10, {kStart}, "StartSelf.wav"},
    {0xD0, 0x10, {kStart}, "StartSelf.wav"},
    {0xD1, 0x10, {kStart}, "StartSelf.wav"},
    {0x00, 0x10, {}, "StartSelf.wav"},
    {0x90, 0x10, {}, "StartSelf.wav"},
    {0x58, 0x10, {}, "StartSelf.wav"},
    {0x10, 0x50, {kEnd, "Self-scan ended ready with no error"}, "EndSelf.wav"},
    {0x10,
     0x51,
     {kEnd, "Self-scan ended with Status 51 (DRDY DSC ERR) and Error 00"},
     std::nullopt},
    {0x10,
     0xD0,
     {kEnd, "Self-scan ended with Status D0 (BSY DRDY DSC) and Error 00"},
     std::nullopt},
    {0x10,
     0xD1,
     {kEnd, "Self-scan ended with Status D1 (BSY DRDY DSC ERR) and Error 00"},
     std::nullopt},
    {0x00, 0x50, {}, "EndSelf.wav"},
    {0xD0, 0x50, {}, "EndSelf.wav"},
    {0x51, 0x50, {}, "EndSelf.wav"},
    {0x50, 0xD0, {}, std::nullopt},
    {0x10, 0x00, {}, std::nullopt},
    {0x10, 0x90, {}, std::nullopt},
    {0x10, 0x58, {}, std::nullopt},
    {0x00, 0xD0, {}, std::nullopt},
    {0x10, 0x10, {}, std::nullopt},
    {0x50, 0x50, {}, std::nullopt},
    {0x00, 0x00, {}, std::nullopt},
};

// Runs each transition with sound on and off: the log lines must be the same both times, and only
// the sound may disappear.
TEST_F(PollFixture, StatusTransitionsLogAndPlayAsTheTableSays) {
    for (const Transition& t : kTransitions) {
        for (const bool enSnd : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << std::hex << "prev 0x" << int{t.prev} << " cur 0x" << int{t.cur}
                         << (enSnd ? " sound on" : " sound off"));
            // Set afresh on each round, because the poll before has moved prevState on to its own
            // status.
            prevState = t.prev;
            setDrive(t.cur, 0);
            const PollResult result = poll({false, false, enSnd});
            EXPECT_EQ(result.logMessages, t.log);
            EXPECT_EQ(result.sound, enSnd ? t.sound : std::nullopt);
            EXPECT_EQ(curState, t.cur);
            EXPECT_EQ(prevState, t.cur);
        }
    }
}

// Logs the reads of both kinds in one sequence, to show how they interleave.
class OrderRecordingPort : public FakePortReader {
public:
    // Notes the read before passing it to the fake, which keeps byte and word reads in separate
    // lists and so cannot show their common order.
    std::uint8_t ReadByte(std::uint16_t port) override {
        reads.push_back("B" + std::to_string(port));
        return FakePortReader::ReadByte(port);
    }
    std::uint16_t ReadWord(std::uint16_t port) override {
        reads.push_back("W" + std::to_string(port));
        return FakePortReader::ReadWord(port);
    }
    std::vector<std::string> reads;
};

// Reads go from the highest offset to the lowest: status at 368 + 7 = 375 first, the data word at
// 368 last. The boxes are expected in the same order.
TEST(PollReads, ReadsEachRegisterOnceInOrderAndShowsItsValue) {
    OrderRecordingPort port;
    port.OpenDriver();
    // Indexed by register offset, with a different value in each so that a mixed-up register shows
    // in the box texts.
    const std::vector<std::uint16_t> values = {0xBEEF, 0x04, 0x85, 0x03, 0x12, 0x34, 0xA0, 0xD0};
    for (std::uint16_t offset = 0; offset < 8; ++offset) {
        port.setRegister(offset, values[offset]);
    }
    const ScriptTable table = tableOf(2);
    std::uint8_t cur = 0;
    std::uint8_t prev = 0;
    std::uint8_t prevStep = 0xFF;
    scandeck::RunState run;

    const PollResult result =
        scandeck::runPoll(port, kBase, {true, true, true}, table, {cur, prev, prevStep, run});

    const std::vector<std::string> expectedReads = {"B375", "B374", "B373", "B372",
                                                    "B371", "B370", "B369", "W368"};
    EXPECT_EQ(port.reads, expectedReads);
    const std::vector<std::pair<RegisterBox, std::string>> expectedBoxes = {
        {RegisterBox::WinState, "D0"}, {RegisterBox::WinEmpty, "A0"}, {RegisterBox::WinCH, "34"},
        {RegisterBox::WinCL, "12"},    {RegisterBox::WinTest, "03"},  {RegisterBox::WinStep, "85"},
        {RegisterBox::WinErr, "04"},   {RegisterBox::WinData, "BEEF"}};
    std::vector<std::pair<RegisterBox, std::string>> boxes;
    for (const BoxText& box : result.boxes) {
        boxes.emplace_back(box.box, box.text);
    }
    EXPECT_EQ(boxes, expectedBoxes);
    // 0xD0 is 0x80 + 0x40 + 0x10, which gives the three names from the highest bit down.
    EXPECT_EQ(result.stateBitNames, "BSY DRDY DSC");
    EXPECT_EQ(result.errorBitNames, "ABRT");
}

TEST_F(PollFixture, WithoutDataTheDataRegisterIsNeverRead) {
    setDrive(0x10, 1);
    // A value other than zero waits in the data register, but neither a read nor a box for it may
    // appear.
    port.setRegister(0, 0x1234);
    const PollResult result = poll({false, true, true});
    EXPECT_TRUE(port.wordReads().empty());
    // Offsets 1 to 7 are still read, one byte each.
    EXPECT_EQ(port.byteReads().size(), 7u);
    for (const BoxText& box : result.boxes) {
        EXPECT_NE(box.box, RegisterBox::WinData);
    }
}

TEST(PollReads, WithoutPortAccessEveryBoxShowsZeroAndNothingFires) {
    FakePortReader port;
    port.setAccessAvailable(false);
    port.OpenDriver();
    const ScriptTable table = tableOf(3);
    std::uint8_t cur = 0;
    std::uint8_t prev = 0;
    std::uint8_t prevStep = 0xFF;
    scandeck::RunState run;

    // The second round starts from the state the first one left, so it also shows that zeros do
    // not build up into a message or a sound.
    for (int pollNo = 0; pollNo < 2; ++pollNo) {
        const PollResult result =
            scandeck::runPoll(port, kBase, {true, true, true}, table, {cur, prev, prevStep, run});
        ASSERT_EQ(result.boxes.size(), 8u);
        for (const BoxText& box : result.boxes) {
            EXPECT_EQ(box.text, box.box == RegisterBox::WinData ? "0000" : "00");
        }
        EXPECT_TRUE(result.logMessages.empty());
        EXPECT_EQ(result.sound, std::nullopt);
        // A step register of zero still points to row 0, which is selected. It is not announced,
        // because status 00 is not a running self-scan, and prevStep therefore keeps 0xFF.
        EXPECT_EQ(result.selection, SelectionAction::Select);
        EXPECT_EQ(result.selectIndex, 0);
        EXPECT_EQ(result.stateBitNames, "");
    }
    EXPECT_EQ(prevStep, 0xFF);
}

// Both messages fall into one poll here: the change from 0x50 to 0x10 gives the start line, and
// step 2 is new because prevStep is still 0xFF.
TEST_F(PollFixture, StartLineComesBeforeTheTestLine) {
    prevState = 0x50;
    setDrive(0x10, 2);
    const PollResult result = poll({false, true, false});
    const std::vector<std::string> expected = {kStart,
                                               "Test 02 (ID = 00A2, Test number 2) running."};
    EXPECT_EQ(result.logMessages, expected);
    EXPECT_EQ(result.labStep, "02");
    EXPECT_EQ(result.selection, SelectionAction::Select);
    EXPECT_EQ(result.selectIndex, 2);
    EXPECT_EQ(prevStep, 2);
}

// With prevState 0 the start itself was not observed, so no start line is logged, although the
// start sound plays and the current step is announced.
TEST_F(PollFixture, SwitchingOnWhileRunningAnnouncesTheStepWithoutAStartLine) {
    setDrive(0x10, 1);
    const PollResult result = poll({false, true, true});
    const std::vector<std::string> expected = {"Test 01 (ID = 00A1, Test number 1) running."};
    EXPECT_EQ(result.logMessages, expected);
    EXPECT_EQ(result.sound, "StartSelf.wav");
}

// The repeat is held back by prevStep and not by the status, so resetting prevState alone does not
// announce step 1 again. The row is still selected at each poll, and a change to step 3 brings a
// new line.
TEST_F(PollFixture, AStepIsAnnouncedOnceAcrossPollsAndASwitchOffAndOn) {
    setDrive(0x10, 1);
    EXPECT_EQ(poll({false, true, false}).logMessages.size(), 1u);

    PollResult again = poll({false, true, false});
    EXPECT_TRUE(again.logMessages.empty());
    EXPECT_EQ(again.selectIndex, 1);

    prevState = 0; // switched off and on again
    again = poll({false, true, false});
    EXPECT_TRUE(again.logMessages.empty());
    EXPECT_EQ(again.selectIndex, 1);

    setDrive(0x10, 3);
    const std::vector<std::string> next = {"Test 03 (ID = 00A3, Test number 3) running."};
    EXPECT_EQ(poll({false, true, false}).logMessages, next);
}

TEST_F(PollFixture, WithoutShowCurrentTestTheStepIsLeftAlone) {
    setDrive(0x10, 2);
    const PollResult result = poll({false, false, false});
    EXPECT_EQ(result.labStep, std::nullopt);
    EXPECT_EQ(result.selection, SelectionAction::Untouched);
    EXPECT_TRUE(result.logMessages.empty());
    EXPECT_FALSE(result.untickCurTest);
    // Leaving prevStep untouched is what allows the announcement below once the switch is on.
    EXPECT_EQ(prevStep, 0xFF);

    // Ticked later during the same step, the step is announced at the next poll.
    EXPECT_EQ(poll({false, true, false}).logMessages.size(), 1u);
    EXPECT_EQ(prevStep, 2);
}

// Step 4 lies just past the four rows and 0xFE far beyond them. A step without a row must not be
// stored in prevStep, and it does not untick the switch as an empty table does.
TEST_F(PollFixture, AStepWithoutARowClearsTheSelectionAndLogsNothing) {
    for (const std::uint8_t step : {std::uint8_t{4}, std::uint8_t{0xFE}}) {
        setDrive(0x10, step);
        const PollResult result = poll({false, true, false});
        EXPECT_EQ(result.selection, SelectionAction::Clear);
        EXPECT_TRUE(result.logMessages.empty());
        EXPECT_FALSE(result.untickCurTest);
        EXPECT_EQ(prevStep, 0xFF);
    }
}

// Selection follows the step register whatever the status, but the announcement needs a running
// self-scan. prevStep stays at 0xFF, so the step can still be announced later.
TEST_F(PollFixture, AStepOfAReadyDriveIsSelectedButNotAnnounced) {
    setDrive(0x50, 1);
    const PollResult result = poll({false, true, false});
    EXPECT_EQ(result.selectIndex, 1);
    EXPECT_TRUE(result.logMessages.empty());
    EXPECT_EQ(prevStep, 0xFF);
}

// Without rows there is nothing to follow, so the poll asks for the switch to be unticked. The
// step label is filled in all the same.
TEST_F(PollFixture, AnEmptyTableUnticksShowCurrentTest) {
    table.clear();
    setDrive(0x10, 0);
    const PollResult result = poll({false, true, false});
    EXPECT_TRUE(result.untickCurTest);
    EXPECT_EQ(result.selection, SelectionAction::Clear);
    EXPECT_EQ(result.labStep, "00");
    EXPECT_TRUE(result.logMessages.empty());
}

TEST_F(PollFixture, StepsAboveHexSeventyFAreUnsigned) {
    // Row 128 has to exist for this test. Read as a signed byte, 0x80 would be -128 and match no
    // row.
    table = tableOf(200);
    setDrive(0x10, 0x80);
    const PollResult result = poll({false, true, false});
    EXPECT_EQ(result.selectIndex, 128);
    EXPECT_EQ(result.labStep, "80");
    // Stops the test if the line is missing, since the next check reads element 0.
    ASSERT_EQ(result.logMessages.size(), 1u);
    EXPECT_EQ(result.logMessages[0], "Test 80 (ID = 00A8, Test number 128) running.");
    EXPECT_EQ(prevStep, 0x80);
}

TEST_F(PollFixture, AnEmptyDescriptionLeavesNothingBetweenCommaAndRunning) {
    table.setSubText(0, ScriptRow::kId, "00F5");
    table.setSubText(0, ScriptRow::kDescription, "");
    setDrive(0x10, 0);
    const std::vector<std::string> expected = {"Test 00 (ID = 00F5, ) running."};
    EXPECT_EQ(poll({false, true, false}).logMessages, expected);
}

TEST_F(PollFixture, ErrorChangesOfASelfScanAreLoggedWithTheirStepWhateverIsTicked) {
    // Performs one poll with the three switches off and returns its log lines. The calls below
    // form one continuous story, as each compares its error with the one before; changing their
    // order changes the expected lines.
    const auto pollWithError = [&](std::uint8_t status, std::uint8_t step, std::uint8_t error) {
        setDrive(status, step);
        port.setRegister(1, error);
        return poll({false, false, false}).logMessages;
    };
    using Lines = std::vector<std::string>;
    EXPECT_EQ(pollWithError(0x50, 0, 0x04), Lines{}) << "the first poll has nothing to compare";
    EXPECT_EQ(pollWithError(0x50, 0, 0x00), Lines{}) << "outside a self-scan";
    EXPECT_EQ(pollWithError(0x10, 2, 0x00), Lines{kStart});
    EXPECT_EQ(pollWithError(0x10, 2, 0x84), Lines{"Error 84 (BBK ABRT) at step 02, ID 00A2"});
    EXPECT_EQ(pollWithError(0x90, 0x66, 0x00), Lines{"Error 00 at step 02, ID 00A2"})
        << "a busy poll shows no step: the step before goes on";
    // 0x0C is step 12, beyond the fixture's four rows.
    EXPECT_EQ(pollWithError(0x10, 0x0C, 0x10), Lines{"Error 10 (IDNF) at step 0C"})
        << "a step without a row has no ID";
    prevState = 0; // switched off and on: the Error compares with the last poll seen
    EXPECT_EQ(pollWithError(0x10, 0x0C, 0x40), Lines{"Error 40 (UNC) at step 0C"});
    // The error changes from 40 to 01 in the very poll that ends the run, so it appears in the end
    // line only and gets no line of its own. The parentheses around the list keep the macro from
    // splitting it at its comma.
    EXPECT_EQ(
        pollWithError(0xD1, 0x0C, 0x01),
        (Lines{kEnd, "Self-scan ended with Status D1 (BSY DRDY DSC ERR) and Error 01 (AMNF)"}))
        << "the end says the Error it ended with";
}

// Names run from bit 7 down to bit 0, separated by single spaces: 0x84 is 0x80 + 0x04 and gives
// "BBK ABRT". A value of 0 gives an empty text.
TEST(BitNames, NameTheBitsSetHighestFirst) {
    EXPECT_EQ(scandeck::statusBitNames(0x00), "");
    EXPECT_EQ(scandeck::statusBitNames(0x50), "DRDY DSC");
    EXPECT_EQ(scandeck::statusBitNames(0xFF), "BSY DRDY DF DSC DRQ CORR IDX ERR");
    EXPECT_EQ(scandeck::errorBitNames(0x00), "");
    EXPECT_EQ(scandeck::errorBitNames(0x84), "BBK ABRT");
    EXPECT_EQ(scandeck::errorBitNames(0xFF), "BBK UNC MC IDNF MCR ABRT TK0NF AMNF");
}

} // namespace
