/*
 * Checks the commands that delete, insert, replace, mark and edit rows of a ScriptTable, through
 * their effect on IDs, captions, marks and selection. A test fills a table with numbered rows,
 * sets the selection and marks a command works from, calls it and compares the result, often a
 * whole column, so that a row moved by mistake shows up. Commands that write a new ID take
 * describe as a callback for the description that goes with it.
 */
#include "EditOperations.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

using scandeck::ScriptRow;
using scandeck::ScriptTable;
using scandeck::StepTexts;

namespace {

// Stands in for the catalogue: the description names the key, which (as in the catalogue) is
// "00" and the ID's last two characters, so 01F5 is described like 00F5.
std::string describe(std::string_view id) {
    // 01F5 is cut to F5 and gives "test 00F5"; an ID of two characters or fewer is used whole.
    const std::string_view tail = id.size() > 2 ? id.substr(id.size() - 2) : id;
    return "test 00" + std::string(tail);
}

// Rows 00 ... n-1 with IDs 00A0, 00A1, ... and parameters telling the row apart.
class EditOperationsTest : public ::testing::Test {
protected:
    // The row number is appended as it is, so IDs keep four characters only up to ten rows. Row 3
    // gets ID 00A3, P1 1003, P2 0002 and the description "old 3".
    void fill(int rows) {
        for (int i = 0; i < rows; ++i) {
            ScriptRow row;
            const std::string digit = std::to_string(i);
            row.subTexts[ScriptRow::kId] = "00A" + digit;
            for (std::size_t k = 1; k < scandeck::kStepTextCount; ++k) {
                row.subTexts[k] = "000" + std::to_string(k);
            }
            row.subTexts[1] = "100" + digit;
            row.subTexts[ScriptRow::kDescription] = "old " + digit;
            table.appendRow(row);
        }
        // Tests that set no selection of their own work from row 0.
        table.setSelectedIndex(0);
    }

    std::vector<std::string> ids() const { return column(ScriptRow::kId); }
    std::vector<std::string> captions() const {
        std::vector<std::string> out;
        out.reserve(static_cast<std::size_t>(table.rowCount()));
        for (int i = 0; i < table.rowCount(); ++i) {
            out.push_back(table.row(i).caption);
        }
        return out;
    }
    std::vector<std::string> column(std::size_t k) const {
        std::vector<std::string> out;
        out.reserve(static_cast<std::size_t>(table.rowCount()));
        for (int i = 0; i < table.rowCount(); ++i) {
            out.push_back(table.subText(i, k));
        }
        return out;
    }
    // For inserted rows only: they have every parameter at 0000, whereas nopSelectedRow keeps the
    // parameters of the row it changes.
    void expectNopRow(int index) const {
        const ScriptRow& row = table.row(index);
        EXPECT_EQ(row.subTexts[0], "00F5");
        for (std::size_t k = 1; k < scandeck::kStepTextCount; ++k) {
            EXPECT_EQ(row.subTexts[k], "0000") << "P" << k;
        }
        EXPECT_EQ(row.subTexts[ScriptRow::kDescription], "test 00F5");
        EXPECT_FALSE(row.marked);
    }

    ScriptTable table;
};

TEST_F(EditOperationsTest, DeleteMarkedRemovesThemAndRenumbers) {
    fill(5);
    // The selection follows its row: 4 minus the two rows deleted above it gives 2. Captions are
    // numbered anew without a gap, while the IDs stay with their rows.
    table.setSelectedIndex(4);
    table.setMarked(2, true);
    table.setMarked(3, true);
    scandeck::deleteMarkedRows(table);
    EXPECT_EQ(ids(), (std::vector<std::string>{"00A0", "00A1", "00A4"}));
    EXPECT_EQ(captions(), (std::vector<std::string>{"00", "01", "02"}));
    EXPECT_EQ(table.selectedIndex(), 2);
}

TEST_F(EditOperationsTest, DeleteMarkedWithEveryRowMarkedEmptiesTheTable) {
    fill(4);
    for (int i = 0; i < 4; ++i) {
        table.setMarked(i, true);
    }
    scandeck::deleteMarkedRows(table);
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.selectedIndex(), -1);
}

TEST_F(EditOperationsTest, DeletingTheSelectedRowLeavesNoSelection) {
    fill(3);
    // The selection does not pass to a neighbour when its own row goes; -1 means none.
    table.setSelectedIndex(1);
    table.setMarked(1, true);
    scandeck::deleteMarkedRows(table);
    EXPECT_EQ(ids(), (std::vector<std::string>{"00A0", "00A2"}));
    EXPECT_EQ(table.selectedIndex(), -1);
}

TEST_F(EditOperationsTest, DeleteWithoutMarksNeedsNoSelection) {
    fill(3);
    // Deleting works from the marks alone, so without any it leaves all three rows, selection or
    // not.
    table.setSelectedIndex(-1);
    scandeck::deleteMarkedRows(table);
    EXPECT_EQ(table.rowCount(), 3);
}

TEST_F(EditOperationsTest, InsertBeforeTheFirstRowKeepsItSelected) {
    fill(3);
    // The new row takes index 0 and pushes the selected one to 1, and the selection goes with it.
    scandeck::insertNopBefore(table, describe);
    EXPECT_EQ(ids(), (std::vector<std::string>{"00F5", "00A0", "00A1", "00A2"}));
    EXPECT_EQ(captions(), (std::vector<std::string>{"00", "01", "02", "03"}));
    expectNopRow(0);
    EXPECT_EQ(table.selectedIndex(), 1);
}

TEST_F(EditOperationsTest, InsertPastTheTerminatorFollowsIt) {
    fill(3);
    // ID 0000 makes row 2 the terminator. The new row still goes behind it, to index 3, and is not
    // moved in front.
    table.setSubText(2, ScriptRow::kId, "0000");
    table.setSelectedIndex(2);
    scandeck::insertNopAfter(table, describe);
    EXPECT_EQ(ids(), (std::vector<std::string>{"00A0", "00A1", "0000", "00F5"}));
    EXPECT_EQ(captions(), (std::vector<std::string>{"00", "01", "02", "03"}));
    expectNopRow(3);
    EXPECT_EQ(table.selectedIndex(), 2);
}

TEST_F(EditOperationsTest, InsertPastInTheMiddleRenumbersTheRest) {
    fill(3);
    // Row 0 is selected, so the new row lands at 1. The selected row does not move, and neither
    // does the selection.
    scandeck::insertNopAfter(table, describe);
    EXPECT_EQ(ids(), (std::vector<std::string>{"00A0", "00F5", "00A1", "00A2"}));
    EXPECT_EQ(captions(), (std::vector<std::string>{"00", "01", "02", "03"}));
    EXPECT_EQ(table.selectedIndex(), 0);
}

TEST_F(EditOperationsTest, CommandsNeedingARowDoNothingWithoutOne) {
    int describeCalls = 0;
    // Counts the calls, to show that a command without a selected row does not even ask for a
    // description.
    const scandeck::DescribeFn counting = [&](std::string_view id) {
        ++describeCalls;
        return describe(id);
    };
    scandeck::insertNopBefore(table, counting);
    scandeck::insertNopAfter(table, counting);
    scandeck::nopSelectedRow(table, counting);
    scandeck::markSelectedRow(table);
    EXPECT_TRUE(table.empty());

    // The same again with rows present, so that the missing selection alone has to stop the
    // commands.
    fill(2);
    table.setSelectedIndex(-1);
    scandeck::insertNopBefore(table, counting);
    scandeck::insertNopAfter(table, counting);
    scandeck::nopSelectedRow(table, counting);
    scandeck::markSelectedRow(table);
    EXPECT_EQ(ids(), (std::vector<std::string>{"00A0", "00A1"}));
    EXPECT_FALSE(table.row(0).marked || table.row(1).marked);
    EXPECT_EQ(describeCalls, 0);
}

TEST_F(EditOperationsTest, NopKeepsParametersAndMark) {
    fill(2);
    table.setSelectedIndex(1);
    scandeck::markSelectedRow(table);
    // The texts before the change, to compare with: among them only the ID at index 0 may differ
    // afterwards.
    const StepTexts before = scandeck::stepTextsOf(table, 1);
    scandeck::nopSelectedRow(table, describe);
    const StepTexts after = scandeck::stepTextsOf(table, 1);
    EXPECT_EQ(after[0], "00F5");
    for (std::size_t k = 1; k < scandeck::kStepTextCount; ++k) {
        EXPECT_EQ(after[k], before[k]) << "P" << k;
    }
    EXPECT_EQ(table.subText(1, ScriptRow::kDescription), "test 00F5");
    EXPECT_TRUE(table.row(1).marked);
    EXPECT_EQ(table.row(1).caption, "01");
    EXPECT_EQ(table.subText(0, ScriptRow::kId), "00A0");
}

TEST_F(EditOperationsTest, MarkAndUnmarkTouchOnlyTheFlag) {
    fill(3);
    table.setSelectedIndex(1);
    scandeck::markSelectedRow(table);
    EXPECT_TRUE(table.row(1).marked);
    EXPECT_EQ(table.rowCount(), 3);
    scandeck::unmarkSelectedRow(table);
    EXPECT_FALSE(table.row(1).marked);
}

TEST_F(EditOperationsTest, ApplyingAnEditWritesTextsAndDescribesTheNewId) {
    fill(3);
    table.setMarked(1, true);
    // The texts "5" and "" are stored as they are, without padding or a check. The ID is stored as
    // 01F5 too, although its description is looked up as 00F5.
    const StepTexts edited = {"01F5", "5", "", "0003", "ABCD", "0005", "0006", "0007"};
    scandeck::applyStepTexts(table, 1, edited, describe);
    EXPECT_EQ(scandeck::stepTextsOf(table, 1), edited);
    EXPECT_EQ(table.subText(1, ScriptRow::kDescription), "test 00F5");
    EXPECT_TRUE(table.row(1).marked);
    EXPECT_EQ(table.row(1).caption, "01");
    EXPECT_EQ(table.subText(0, ScriptRow::kId), "00A0");
    EXPECT_EQ(table.subText(2, ScriptRow::kId), "00A2");
}

TEST_F(EditOperationsTest, ApplyingOutsideTheTableDoesNothing) {
    fill(1);
    const StepTexts edited = {"1111", "", "", "", "", "", "", ""};
    // Both indexes lie just outside a table of one row: -1 before it and 1 behind it.
    scandeck::applyStepTexts(table, -1, edited, describe);
    scandeck::applyStepTexts(table, 1, edited, describe);
    EXPECT_EQ(ids(), (std::vector<std::string>{"00A0"}));
}

TEST_F(EditOperationsTest, ClearAllEmptiesTheTable) {
    fill(3);
    // No row is marked here: clearing takes them all regardless, and the selection with them.
    scandeck::clearAll(table);
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.selectedIndex(), -1);
}

} // namespace
