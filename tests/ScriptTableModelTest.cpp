/*
 * Drives a ScriptTable and checks what ScriptTableModel reports about it through the Qt model
 * interface. Most tests change the table directly and expect the model to follow with row, data
 * and selection signals; the check box test goes the other way, from setData into the table. The
 * model's second argument looks up a colour for an id text, and tests that need no background pass
 * nullptr.
 */
#include "ScriptTableModel.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QSignalSpy>
#include <gtest/gtest.h>

using scandeck::ScriptRow;
using scandeck::ScriptTable;
using scandeck::ScriptTableModel;

namespace {

ScriptRow rowWithId(const std::string& id) {
    ScriptRow row;
    row.subTexts[ScriptRow::kId] = id;
    // Each text between the id and the description names its own index, so a cell that reads the
    // wrong one is noticed: column 4 must show "0003", because column 0 is the caption and the
    // texts start at column 1.
    for (std::size_t k = 1; k <= 7; ++k) {
        row.subTexts[k] = "000" + std::to_string(k);
    }
    // Cyrillic text makes the display check cover the conversion from UTF-8 to QString as well.
    row.subTexts[ScriptRow::kDescription] = "Описание " + id;
    return row;
}

TEST(ScriptTableModelTest, PassesTheModelTesterThroughEveryKindOfChange) {
    ScriptTable table;
    ScriptTableModel model(table, [](const std::string& id) -> std::optional<std::uint32_t> {
        if (id == "00F5") {
            return 0x0000FFU;
        }
        return std::nullopt;
    });
    // Attached while the table is empty so that it watches each change from the first row on. In
    // Fatal mode a broken model rule ends the test program at once.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (int i = 0; i < 5; ++i) {
        table.appendRow(rowWithId("00F5"));
    }
    // A selected row makes the later insertions and removals move the selection too: inserting at
    // 0 takes it from 2 to 3, and removing row 1 takes it back to 2.
    table.setSelectedIndex(2);
    table.insertRow(0, rowWithId("0010"));
    table.renumberFrom(0);
    table.insertRow(table.rowCount(), rowWithId("0011"));
    table.setSubText(3, 0, "ABCD");
    table.setMarked(4, true);
    table.removeRow(1);
    table.removeRow(table.rowCount() - 1);
    table.renumberFrom(1);
    table.clear();
    // The second clear meets a table that is already empty, and its notifications must still
    // satisfy the tester.
    table.clear();
    table.appendRow(rowWithId("0020"));
    EXPECT_EQ(model.rowCount(), 1);
}

TEST(ScriptTableModelTest, ShowsCaptionTextsAndMarkInTheirColumns) {
    ScriptTable table;
    ScriptTableModel model(table, nullptr);
    table.appendRow(rowWithId("00F5"));
    table.setMarked(0, true);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("00"));
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("00F5"));
    EXPECT_EQ(model.data(model.index(0, 4), Qt::DisplayRole).toString(), QStringLiteral("0003"));
    EXPECT_EQ(model.data(model.index(0, 9), Qt::DisplayRole).toString(),
              QStringLiteral("Описание 00F5"));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    // An invalid value, unlike Qt::Unchecked, means the cell has no check box at all.
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::CheckStateRole).isValid());
    EXPECT_TRUE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_FALSE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_FALSE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsEditable));
}

TEST(ScriptTableModelTest, CheckBoxSetsTheMarkOfTheRow) {
    ScriptTable table;
    ScriptTableModel model(table, nullptr);
    table.appendRow(rowWithId("00F5"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(table.row(0).marked);
    // One click gives one dataChanged, so the mark must not be announced both by setData and by
    // the table's own notification.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(table.row(0).marked);
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("FFFF"), Qt::EditRole));
    EXPECT_EQ(table.subText(0, 0), "00F5");
}

TEST(ScriptTableModelTest, BackgroundIsTheColourOfTheIdTextAtThatMoment) {
    struct Case {
        std::optional<std::uint32_t> colour;
        QVariant expected;
    };
    // The lookup value keeps red in the low byte, then green, then blue: 0x123456 gives red 0x56,
    // green 0x34, blue 0x12. The top byte is ignored, as the 0xFF in 0xFF123456 shows, and an
    // empty lookup leaves the cell without a background.
    const Case cases[] = {
        {0x0000FFU, QColor(255, 0, 0)}, {0xFF0000U, QColor(0, 0, 255)},
        {0x00FF00U, QColor(0, 255, 0)}, {0xFF123456U, QColor(0x56, 0x34, 0x12)},
        {std::nullopt, QVariant()},
    };
    for (const Case& c : cases) {
        ScriptTable table;
        std::vector<std::string> asked;
        ScriptTableModel model(table, [&](const std::string& id) {
            asked.push_back(id);
            return c.colour;
        });
        table.appendRow(rowWithId("F5"));
        const QVariant background = model.data(model.index(0, 3), Qt::BackgroundRole);
        if (c.expected.isValid()) {
            EXPECT_EQ(background.value<QBrush>().color(), c.expected.value<QColor>());
        } else {
            EXPECT_FALSE(background.isValid());
        }
        // One background query means one lookup, and it uses the id although column 3 was asked
        // for.
        EXPECT_EQ(asked, std::vector<std::string>{"F5"});
        table.setSubText(0, 0, "01F5");
        model.data(model.index(0, 0), Qt::BackgroundRole);
        // The changed id must reach the lookup, so a colour remembered from the earlier query
        // would not do.
        EXPECT_EQ(asked.back(), "01F5");
    }
}

TEST(ScriptTableModelTest, ReportsTheTableSelection) {
    ScriptTable table;
    ScriptTableModel model(table, nullptr);
    QSignalSpy selection(&model, &ScriptTableModel::tableSelectionChanged);
    table.appendRow(rowWithId("00F5"));
    table.appendRow(rowWithId("00F5"));
    table.setSelectedIndex(1);
    ASSERT_FALSE(selection.isEmpty());
    EXPECT_EQ(selection.last().at(0).toInt(), 1);
    table.clear();
    EXPECT_EQ(selection.last().at(0).toInt(), -1);
}

} // namespace
