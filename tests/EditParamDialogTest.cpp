/*
 * Drives the parameter dialog with key, mouse, clipboard and menu events and checks its fields,
 * focus and result. The dialog works on eight strings owned by the fixture and reached through
 * pointers: it shows them when it opens, ReLoad shows them again, and OK writes the fields back.
 * Between those points an edit lives in the fields alone, so the strings tell whether anything was
 * copied.
 */
#include "EditParamSelf.h"
#include "WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <array>
#include <gtest/gtest.h>
#include <memory>

using scandeck::TEditParam;

namespace {

// In the order of the exchange texts: the field at index i shows texts[i].
const char* const kFieldNames[] = {"EditID", "EditP1", "EditP2", "EditP3",
                                   "EditP4", "EditP5", "EditP6", "EditP7"};

// A shown dialog on eight exchange texts of its own, as Edit fills them from a row.
class EditParamDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        texts = {"00A3", "0001", "0002", "0003", "0004", "0005", "0006", "0007"};
        TEditParam::ExchangeTexts refs{};
        // The dialog gets addresses and not copies, so what OK writes can be read from texts.
        for (std::size_t i = 0; i < refs.size(); ++i) {
            refs[i] = &texts[i];
        }
        dialog = std::make_unique<TEditParam>(refs, boxes);
        dialog->show();
        // Focus and key handling need an active window, so a test goes no further when the dialog
        // does not become active.
        QApplication::setActiveWindow(dialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }

    // A wrong name is reported with EXPECT, since ASSERT cannot be used in a function that returns
    // a value.
    QLineEdit* field(const char* name) const {
        auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
        EXPECT_NE(edit, nullptr) << name;
        return edit;
    }
    QPushButton* button(const char* name) const {
        auto* pushButton = dialog->findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(pushButton, nullptr) << name;
        return pushButton;
    }
    // Puts `text` in `name` with the caret at `cursor` and `length` units selected from `start`.
    QLineEdit* prepare(const char* name, const QString& text, int cursor, int start = 0,
                       int length = 0) const {
        QLineEdit* edit = field(name);
        edit->setFocus();
        edit->setText(text);
        // The caret is placed first because placing it clears a selection. setSelection then moves
        // it to the end of the selection: start 1 and length 2 put it at 3, whatever `cursor` was.
        edit->setCursorPosition(cursor);
        if (length > 0) {
            edit->setSelection(start, length);
        }
        return edit;
    }

    // Declared before the dialog and so destroyed after it, as the dialog holds pointers into this
    // array.
    std::array<QString, TEditParam::kFieldCount> texts;
    FakeMessageBoxes boxes;
    std::unique_ptr<TEditParam> dialog;
};

TEST_F(EditParamDialogTest, OpensWithTheTextsAndTheWholeIdSelected) {
    EXPECT_EQ(dialog->windowTitle(), "Edit Parameters of Selfscan");
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(field(kFieldNames[i])->text(), texts[i]) << kFieldNames[i];
    }
    EXPECT_EQ(field("EditID")->selectedText(), "00A3");
    EXPECT_EQ(QApplication::focusWidget(), field("EditID"));

    // One key replaces all of 00A3, because the whole text is selected.
    QTest::keyClicks(field("EditID"), "5");
    EXPECT_EQ(field("EditID")->text(), "5");
}

TEST_F(EditParamDialogTest, HasTheDesignedFormAndNoDefaultButton) {
    EXPECT_EQ(dialog->size(), QSize(575, 59));
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_EQ(field("EditP3")->geometry(), QRect(152, 24, 41, 21));
    EXPECT_EQ(button("OKBut")->geometry(), QRect(408, 24, 41, 25));
    EXPECT_EQ(button("CanselBut")->geometry(), QRect(456, 24, 43, 25));
    EXPECT_EQ(button("ReLoadBut")->geometry(), QRect(512, 24, 49, 25));
    EXPECT_EQ(button("OKBut")->text(), "OK");
    EXPECT_EQ(button("CanselBut")->text(), "Cancel");
    EXPECT_EQ(button("ReLoadBut")->text(), "ReLoad");
    // A default or auto-default button could be pressed by Enter, which must not close the dialog.
    for (const char* name : {"OKBut", "CanselBut", "ReLoadBut"}) {
        EXPECT_FALSE(button(name)->isDefault()) << name;
        EXPECT_FALSE(button(name)->autoDefault()) << name;
    }

    const char* const tabOrder[] = {"EditP1", "EditP2", "EditP3", "EditP4",    "EditP5",
                                    "EditP6", "EditP7", "OKBut",  "CanselBut", "ReLoadBut"};
    // The walk starts at EditID, which has the focus on opening; each Tab is sent to the widget
    // the one before it reached.
    for (const char* next : tabOrder) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), next);
    }
}

TEST_F(EditParamDialogTest, KeysFollowTheFieldRules) {
    QLineEdit* edit = prepare("EditP1", "1234", 4);
    QTest::keyClicks(edit, "5");
    EXPECT_EQ(edit->text(), "1234") << "a fifth digit is dropped";

    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(edit->selectedText(), "1234") << "a click selects the whole text";
    QTest::keyClicks(edit, "a");
    EXPECT_EQ(edit->text(), "A") << "typing over the selection, upper-cased";

    // None of these is a hexadecimal digit, so all four are dropped.
    QTest::keyClicks(edit, "g -+");
    EXPECT_EQ(edit->text(), "A");

    // The 2 and 3 are selected with the caret behind them. Backspace takes them and also the 1 in
    // front, which leaves 4.
    edit = prepare("EditP2", "1234", 3, 1, 2);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "4") << "the selection and the character before it";

    edit = prepare("EditP3", "1234", 4);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "123");

    // Editing keys that type no character work as usual.
    edit = prepare("EditP4", "1234", 4);
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), "234");
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, "f");
    EXPECT_EQ(edit->text(), "234F");
}

TEST_F(EditParamDialogTest, EnterAndEscInAFieldOrOnAButtonCloseNothing) {
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    QLineEdit* edit = prepare("EditP5", "12", 2);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), "12");
    button("OKBut")->setFocus();
    QTest::keyClick(button("OKBut"), Qt::Key_Escape);
    QTest::keyClick(button("OKBut"), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(finished.count(), 0);
    // The field says 12 but its exchange text is still 0005, so no key acted as OK.
    EXPECT_EQ(texts[5], "0005");
}

TEST_F(EditParamDialogTest, PasteIsFilteredAndKeptToFourCharacters) {
    // Filtering comes before the cut: the x, the hyphen and the spaces go, 123456 is left and its
    // first four stay. Cutting first would leave only 12.
    QApplication::clipboard()->setText("x-12 3456");
    QLineEdit* edit = prepare("EditP6", "", 0);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "1234");

    QApplication::clipboard()->setText("ab");
    // The paste replaces the selected 00 in the middle and is upper-cased: 0, AB, 7.
    edit = prepare("EditP7", "0007", 4, 1, 2);
    QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(edit->text(), "0AB7");
}

TEST_F(EditParamDialogTest, ContextMenuPasteIsFiltered) {
    QApplication::clipboard()->setText("c d e f 9");
    QLineEdit* edit = prepare("EditP1", "", 0);
    bool triggered = false;
    // Queued before the event is sent, because the menu has to be used while sendEvent is still
    // running: the checks follow it directly.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            return;
        }
        for (QAction* action : menu->actions()) {
            // The shortcut may follow the label in the same text, so only the start is compared.
            if (action->text().startsWith("&Paste")) {
                action->trigger();
                triggered = true;
            }
        }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &event);
    EXPECT_TRUE(triggered);
    EXPECT_EQ(edit->text(), "CDEF");
}

TEST_F(EditParamDialogTest, OkCopiesEveryFieldUnchecked) {
    // A full, an empty and a one-digit text: all three go out as typed, with no padding or
    // complaint.
    prepare("EditID", "01F5", 4);
    prepare("EditP2", "", 0);
    prepare("EditP3", "5", 1);
    QTest::mouseClick(button("OKBut"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(texts, (std::array<QString, TEditParam::kFieldCount>{"01F5", "0001", "", "5", "0004",
                                                                   "0005", "0006", "0007"}));
}

TEST_F(EditParamDialogTest, CancelAndTheCloseButtonKeepTheTexts) {
    const auto before = texts;
    prepare("EditID", "1111", 4);
    QTest::mouseClick(button("CanselBut"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(texts, before);

    // The same dialog is shown again, to leave it this time by closing the window.
    dialog->show();
    prepare("EditP1", "2222", 4);
    EXPECT_TRUE(dialog->close());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(texts, before);
}

TEST_F(EditParamDialogTest, ReLoadShowsTheTextsAgain) {
    prepare("EditID", "1", 1);
    prepare("EditP7", "", 0);
    // Both edits are dropped, the ID is selected again as on opening, and the dialog stays open.
    QTest::mouseClick(button("ReLoadBut"), Qt::LeftButton);
    EXPECT_EQ(field("EditID")->text(), "00A3");
    EXPECT_EQ(field("EditP7")->text(), "0007");
    EXPECT_EQ(field("EditID")->selectedText(), "00A3");
    EXPECT_TRUE(dialog->isVisible());
}

} // namespace
