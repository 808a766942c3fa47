/*
 * Checks ScriptTable's rules for captions, selection, bounds and notifications, using small tables
 * whose ids show where each row came from. A caption is stored with its row when the row is
 * appended, and after insertions or removals it is out of date until renumberFrom is called. The
 * selection, by contrast, follows its row at once. A listener hears about each change in the order
 * it is made, which the last test pins down as one list.
 */
#include "ScriptTable.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using scandeck::ScriptRow;
using scandeck::ScriptTable;

namespace {

ScriptRow rowWithId(const std::string& id) {
    ScriptRow row;
    row.subTexts[ScriptRow::kId] = id;
    return row;
}

ScriptTable tableOf(int rows) {
    ScriptTable table;
    for (int i = 0; i < rows; ++i) {
        // The id is the original index in decimal, so a row can still be recognised after others
        // were inserted or removed around it.
        table.appendRow(rowWithId(std::to_string(i)));
    }
    return table;
}

std::vector<std::string> captions(const ScriptTable& table) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(table.rowCount()));
    for (int i = 0; i < table.rowCount(); ++i) {
        out.push_back(table.row(i).caption);
    }
    return out;
}

// Records the notifications a view relies on, to check they pair up and carry the right rows.
class RecordingListener : public scandeck::ScriptTableListener {
public:
    void rowsAboutToBeInserted(int first, int last) override {
        events.push_back("insert " + range(first, last));
    }
    void rowsInserted() override { events.push_back("inserted"); }
    void rowsAboutToBeRemoved(int first, int last) override {
        events.push_back("remove " + range(first, last));
    }
    void rowsRemoved() override { events.push_back("removed"); }
    void aboutToClear() override { events.push_back("clear"); }
    void cleared() override { events.push_back("cleared"); }
    void rowsChanged(int first, int last) override {
        events.push_back("changed " + range(first, last));
    }
    void selectionChanged(int index) override {
        events.push_back("selected " + std::to_string(index));
    }

    std::vector<std::string> events;

private:
    // Both ends are included: "0-0" is a single row and "0-3" is four.
    static std::string range(int first, int last) {
        return std::to_string(first) + "-" + std::to_string(last);
    }
};

} // namespace

TEST(ScriptTable, AppendedRowsAreCaptionedByIndex) {
    // Index 256 is the first that needs three hexadecimal digits, so 257 rows show both the
    // padding to two digits and the growth beyond them.
    const ScriptTable table = tableOf(257);
    EXPECT_EQ(table.row(0).caption, "00");
    EXPECT_EQ(table.row(255).caption, "FF");
    EXPECT_EQ(table.row(256).caption, "100");
    EXPECT_EQ(table.selectedIndex(), -1);
}

TEST(ScriptTable, RenumberingAfterRemovalRestoresTheRule) {
    ScriptTable table = tableOf(10);
    table.removeRow(3);
    EXPECT_EQ(table.row(3).caption, "04") << "removal alone keeps captions";
    table.renumberFrom(3);
    EXPECT_EQ(captions(table),
              (std::vector<std::string>{"00", "01", "02", "03", "04", "05", "06", "07", "08"}));
    // Renumbering touches captions only: the row with id "4" moved from index 4 to 3 and now reads
    // "03", but keeps its id.
    EXPECT_EQ(table.subText(3, ScriptRow::kId), "4");
}

TEST(ScriptTable, SelectionFollowsItsRow) {
    struct Case {
        const char* name;
        int selected;
        bool insert;
        int at;
        int expected;
    };
    // An insertion at or before the selected index pushes the selection down by one, so 2 becomes
    // 3 for position 2 but stays 2 for position 3. Removing an earlier row pulls it up by one, and
    // removing the selected row leaves -1. Position 5 is valid for five rows and means the end.
    const std::vector<Case> cases = {
        {"insert before selection", 2, true, 2, 3}, {"insert after selection", 2, true, 3, 2},
        {"insert at start", 0, true, 0, 1},         {"insert at end", 4, true, 5, 4},
        {"remove selected", 2, false, 2, -1},       {"remove before selection", 2, false, 0, 1},
        {"remove after selection", 2, false, 4, 2}, {"nothing selected", -1, true, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptTable table = tableOf(5);
        table.setSelectedIndex(c.selected);
        if (c.insert) {
            table.insertRow(c.at, rowWithId("new"));
        } else {
            table.removeRow(c.at);
        }
        EXPECT_EQ(table.selectedIndex(), c.expected);
    }
}

TEST(ScriptTable, SelectionOutsideTheTableMeansNone) {
    ScriptTable table = tableOf(3);
    table.setSelectedIndex(1);
    // Index 3 is just past the last of three rows; it drops the earlier selection of 1 instead of
    // leaving it in place.
    table.setSelectedIndex(3);
    EXPECT_EQ(table.selectedIndex(), -1);
    table.setSelectedIndex(2);
    table.clear();
    EXPECT_EQ(table.selectedIndex(), -1);
    EXPECT_TRUE(table.empty());
    table.setSelectedIndex(0);
    EXPECT_EQ(table.selectedIndex(), -1);
}

TEST(ScriptTable, TextsAndMarkChangeInPlace) {
    ScriptTable table = tableOf(2);
    table.setMarked(1, true);
    table.setSubText(1, 3, "zz");
    EXPECT_TRUE(table.row(1).marked);
    EXPECT_FALSE(table.row(0).marked);
    EXPECT_EQ(table.subText(1, 3), "zz");
    EXPECT_EQ(table.row(1).caption, "01");
    EXPECT_THROW(table.setSubText(2, 0, "x"), std::out_of_range);
    // Position 2 would still be valid here, being the end of a two-row table, so a position well
    // beyond it is used.
    EXPECT_THROW(table.insertRow(4, ScriptRow{}), std::out_of_range);
}

TEST(ScriptTable, ListenerSeesPairedNotifications) {
    ScriptTable table = tableOf(3);
    RecordingListener listener;
    // Set only after the table is filled, so the three appends leave no events.
    table.setListener(&listener);
    table.setSelectedIndex(1);
    table.insertRow(0, rowWithId("n"));
    table.renumberFrom(0);
    table.removeRow(2);
    table.setMarked(0, true);
    table.clear();
    // The row notification comes before the selection it causes, so a listener gets the new index
    // when the rows are already in place. The insertion at 0 moves the selection from 1 to 2, and
    // removing row 2 then takes the selected row away. That is why the final clear reports no
    // selection change: nothing was selected any more.
    EXPECT_EQ(listener.events,
              (std::vector<std::string>{"selected 1", "insert 0-0", "inserted", "selected 2",
                                        "changed 0-3", "remove 2-2", "removed", "selected -1",
                                        "changed 0-0", "clear", "cleared"}));
}
