/*
 * Sends real Qt clicks, keys and menu actions to the editing commands and compares the table rows
 * they leave behind. SetUp gives three rows with row 1 selected, and the tests change that shared
 * table through trigger() or through the parameter editor. The editor is modal, so the command
 * that opens it returns only once it is closed. withEditor() therefore queues its driving code
 * before starting the command, and the checks on the table follow after it returns.
 */
#include "EditParamSelf.h"
#include "WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <functional>

using scandeck::TEditParam;

namespace {

// The editing commands on a shown window with three rows 00A3 0001 ... 0007 and a catalogue
// that describes 00A3 and 00F5.
class EditingWindowTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        writeCatalogue("[SELFSCAN TESTS]\r\n00A3=Read scan\r\n00F5=No operation\r\n");
        shownWindow();
        for (int i = 0; i < 3; ++i) {
            scandeck::ScriptRow row;
            // Subtext 0 holds the ID, 1 to 7 the parameters and 8 the description.
            row.subTexts[0] = "00A3";
            for (std::size_t k = 1; k <= 7; ++k) {
                row.subTexts[k] = "000" + std::to_string(k);
            }
            row.subTexts[8] = "Read scan";
            table().appendRow(row);
        }
        // Row 1 has a neighbour on both sides, so a command that hits the wrong row shows up in
        // the checks.
        table().setSelectedIndex(1);
    }

    void trigger(const char* action) {
        auto* found =
            control<QMenu>("PopupMenu1")->findChild<QAction*>(QString::fromLatin1(action));
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_NE(found, nullptr) << action;
        found->trigger();
    }

    // Runs `start` (which opens the editor modally) and drives the open editor with `drive`.
    // An editor that `drive` leaves open is cancelled, so a failing test cannot hang.
    void withEditor(const std::function<void()>& start,
                    const std::function<void(TEditParam&)>& drive) {
        bool opened = false;
        // Must be queued before start(): the zero timer fires inside the editor's own event loop,
        // while start() is still blocked.
        QTimer::singleShot(0, [&] {
            // Null when no modal widget is active or it is of another type; `opened` then stays
            // false and the check after start() fails.
            auto* editor = qobject_cast<TEditParam*>(QApplication::activeModalWidget());
            if (editor == nullptr) {
                return;
            }
            opened = true;
            drive(*editor);
            if (editor->isVisible()) {
                ADD_FAILURE() << "the editor was left open";
                editor->reject();
            }
        });
        start();
        EXPECT_TRUE(opened) << "no parameter editor opened";
        // A closed editor that still lived as a child of the window would be found here.
        EXPECT_EQ(window().findChild<TEditParam*>(), nullptr) << "the editor was not destroyed";
    }
    void editSelected(const std::function<void(TEditParam&)>& drive) {
        withEditor([this] { trigger("Edit1"); }, drive);
    }

    static QLineEdit* field(TEditParam& editor, const char* name) {
        return editor.findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    static void click(TEditParam& editor, const char* button) {
        QTest::mouseClick(editor.findChild<QPushButton*>(QString::fromLatin1(button)),
                          Qt::LeftButton);
    }

    std::vector<std::string> texts(int row) {
        std::vector<std::string> out;
        for (std::size_t k = 0; k < scandeck::ScriptRow::kSubTextCount; ++k) {
            out.push_back(table().subText(row, k));
        }
        return out;
    }
};

TEST_F(EditingWindowTest, DoubleClickEditsTheRowInTheEditor) {
    table().setMarked(1, true);
    QTableView* view = list();
    // visualRect() gives viewport coordinates, which is why the double click goes to the viewport
    // and not to the view.
    const QPoint onRow = view->visualRect(view->model()->index(1, 1)).center();
    withEditor([&] { QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, onRow); },
               [](TEditParam& editor) {
                   QLineEdit* id = field(editor, "EditID");
                   EXPECT_EQ(id->text(), "00A3");
                   // The whole ID is selected on opening, so the typed text replaces it instead of
                   // being added to it.
                   EXPECT_EQ(id->selectedText(), "00A3");
                   QTest::keyClicks(id, "01f5");
                   QLineEdit* p3 = field(editor, "EditP3");
                   QTest::mouseClick(p3, Qt::LeftButton);
                   // Five letters are typed but ABCD is expected: the field keeps four characters
                   // and turns them into upper case.
                   QTest::keyClicks(p3, "abcde");
                   click(editor, "OKBut");
               });
    // The catalogue has no 01F5, yet the row gets the description of 00F5, so the first two digits
    // do not count in the lookup.
    EXPECT_EQ(texts(1), (std::vector<std::string>{"01F5", "0001", "0002", "ABCD", "0004", "0005",
                                                  "0006", "0007", "No operation"}));
    EXPECT_TRUE(table().row(1).marked);
    EXPECT_EQ(table().row(1).caption, "01");
    EXPECT_EQ(window().ParamID, "01F5");
    EXPECT_EQ(table().subText(0, 0), "00A3");
}

TEST_F(EditingWindowTest, ShortAndEmptyTextsGoIntoTheRowUnchecked) {
    editSelected([](TEditParam& editor) {
        // The single digit replaces the selected 00A3 and reaches the row as "5", without being
        // padded to 0005.
        QTest::keyClicks(field(editor, "EditID"), "5");
        QLineEdit* p2 = field(editor, "EditP2");
        QTest::mouseClick(p2, Qt::LeftButton);
        // One Backspace empties the four characters 0002 because the click has selected them all.
        QTest::keyClick(p2, Qt::Key_Backspace);
        click(editor, "OKBut");
    });
    EXPECT_EQ(table().subText(1, 0), "5");
    EXPECT_EQ(table().subText(1, 2), "");
    // No catalogue entry fits "5", so the old "Read scan" gives way to an empty description.
    EXPECT_EQ(table().subText(1, 8), "");
    EXPECT_EQ(table().row(1).caption, "01");
}

TEST_F(EditingWindowTest, CancelCloseAndReLoadLeaveTheRowButReadItsDescriptionAgain) {
    const auto before = texts(1);
    // Three ways out of the editor that must not change the row: its cancel button, closing the
    // window, and OK after ReLoadBut has put the row's own texts back.
    const std::function<void(TEditParam&)> ways[] = {
        [](TEditParam& editor) {
            QTest::keyClicks(field(editor, "EditID"), "12");
            click(editor, "CanselBut");
        },
        [](TEditParam& editor) {
            QTest::keyClicks(field(editor, "EditP7"), "9");
            editor.close();
        },
        [](TEditParam& editor) {
            QTest::keyClicks(field(editor, "EditID"), "7");
            click(editor, "ReLoadBut");
            EXPECT_EQ(field(editor, "EditID")->text(), "00A3");
            EXPECT_EQ(field(editor, "EditID")->selectedText(), "00A3");
            click(editor, "OKBut");
        },
    };
    for (const auto& way : ways) {
        // `before` holds "Read scan", so the comparison passes only if the description is read
        // from the catalogue again, even after a cancel.
        table().setSubText(1, 8, "stale");
        editSelected(way);
        EXPECT_EQ(texts(1), before);
    }
}

TEST_F(EditingWindowTest, EditSwitchesMonitoringOffAlsoWithoutARow) {
    for (const bool withRow : {false, true}) {
        control<QCheckBox>("MonOnOff")->setChecked(true);
        window().setTimer1Enabled(true);
        // Index -1 means no selected row.
        table().setSelectedIndex(withRow ? 1 : -1);
        if (withRow) {
            editSelected([](TEditParam& editor) { click(editor, "CanselBut"); });
        } else {
            // Called without withEditor(), which would report a failure because no editor opens
            // here.
            trigger("Edit1");
            EXPECT_EQ(window().findChild<TEditParam*>(), nullptr);
        }
        EXPECT_FALSE(control<QCheckBox>("MonOnOff")->isChecked()) << withRow;
        EXPECT_FALSE(window().timer1Enabled()) << withRow;
        EXPECT_EQ(table().rowCount(), 3);
    }
}

TEST_F(EditingWindowTest, MenuCommandsChangeTheTable) {
    trigger("NOP1");
    // Only the ID and the description change; the parameters 0001 to 0007 stay.
    EXPECT_EQ(texts(1), (std::vector<std::string>{"00F5", "0001", "0002", "0003", "0004", "0005",
                                                  "0006", "0007", "No operation"}));
    trigger("Before1");
    trigger("Past1");
    ASSERT_EQ(table().rowCount(), 5);
    // Before1 puts a new row at 1 and moves the selected one to 2; Past1 then adds another at 3.
    // The old last row ends up at 4 and its caption follows its new place.
    EXPECT_EQ(table().selectedIndex(), 2);
    EXPECT_EQ(texts(1), (std::vector<std::string>{"00F5", "0000", "0000", "0000", "0000", "0000",
                                                  "0000", "0000", "No operation"}));
    EXPECT_EQ(table().subText(3, 1), "0000");
    EXPECT_EQ(table().row(4).caption, "04");

    trigger("Marktodelete1");
    EXPECT_TRUE(table().row(2).marked);
    trigger("Unmark1");
    EXPECT_FALSE(table().row(2).marked);
    trigger("Marktodelete1");
    table().setMarked(0, true);
    // Takes out the marked rows 0 and 2, leaving three of five. The selected row was one of them,
    // so no selection remains, and the captions are numbered afresh.
    trigger("Deletefrommodule2");
    ASSERT_EQ(table().rowCount(), 3);
    EXPECT_EQ(table().selectedIndex(), -1);
    EXPECT_EQ(table().row(2).caption, "02");
}

TEST_F(EditingWindowTest, ClearAllEmptiesTheTableAndNothingElse) {
    QTableView* view = list();
    // Clicking row 2 sets the step label to "02", a value that can be checked after the row is
    // gone.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(2, 1)).center());
    ASSERT_EQ(labStep(), "02");
    control<QLineEdit>("VersionSelf")->setText("VER 1.00");
    control<QCheckBox>("MonOnOff")->setChecked(true);
    // A copy taken before the clearing, to compare with afterwards.
    const scandeck::ModuleHeader header = window().moduleHeader();

    trigger("Clear1");
    EXPECT_TRUE(table().empty());
    EXPECT_EQ(view->model()->rowCount(), 0);
    EXPECT_EQ(labStep(), "02");
    EXPECT_EQ(control<QLineEdit>("VersionSelf")->text(), "VER 1.00");
    EXPECT_TRUE(control<QCheckBox>("MonOnOff")->isChecked());
    EXPECT_EQ(window().moduleHeader(), header);

    // With no row left to act on, these commands must add nothing.
    trigger("Before1");
    trigger("Past1");
    trigger("NOP1");
    EXPECT_TRUE(table().empty());
}

} // namespace
