/*
 * Drives the main window through simulated clicks, keys and paint events and compares what it
 * shows with the script table behind it. The fixture hands out the window together with fakes for
 * the port, the message boxes and the clock, which the tests set up or read back. A replacement
 * port has to be in the services before the window is first asked for, since the driver is opened
 * while the window is being made. Catalogue tests write the INI file beside the executable and
 * look at the row colours that follow from it. The About box is tested through its button and also
 * on its own.
 */
#include "AboutForm.h"
#include "ChecksumFamilies.h"
#include "WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>

using scandeck::TAbout;
using scandeck::TZarevoZodeWork;
using scandeck::ZarevoZodeWork;

namespace {

// Selection exists twice, in the table and in the view, so tests compare table().selectedIndex()
// with viewSelectedRow() to see that the two agree.
class MainWindowTest : public WindowFixture {
protected:
    // Column 0 is the PN# with its check box, so sub-text n of a row stands in column n + 1: the
    // ID (0) in column 1 and the description (8) in column 9.
    QModelIndex cell(int row, int column) { return list()->model()->index(row, column); }

    // The default column is 1 because a click in column 0 could hit the check box and change the
    // mark.
    void clickRow(int row, int column = 1) {
        // Scrolling comes first: a row such as 256 starts outside the viewport, and a click at its
        // rectangle would miss the list.
        list()->scrollTo(cell(row, column));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->visualRect(cell(row, column)).center());
    }

    // Needs at least one row, and few enough that a point 40 pixels under the middle of the last
    // one is still inside the viewport.
    void clickBelowLastRow() {
        const QRect last = list()->visualRect(cell(table().rowCount() - 1, 1));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, last.center() + QPoint(0, 40));
    }

    // Gives -1 for no selection, as the table's selectedIndex() does, so the two can be compared
    // directly.
    int viewSelectedRow() {
        const QModelIndexList rows = list()->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.constFirst().row();
    }

    // An invalid variant means that the model sets no colour for the cell; a valid one holds a
    // QBrush.
    QVariant background(int row, int column = 1) {
        return list()->model()->data(cell(row, column), Qt::BackgroundRole);
    }
};

struct Placement {
    const char* name;
    int x, y, width, height; // width and height 0: only the place is fixed
};

// pos() counts from the parent widget: MonOnOff at 8, 16 is measured inside GroupBox7, while
// WinErr is measured in the window itself.
TEST_F(MainWindowTest, EveryControlSitsAtItsDesignedPlaceAndSize) {
    const Placement placements[] = {
        {"PageControl1", 8, 8, 577, 285},  {"ListView1", 4, 4, 561, 245},
        {"ListLog", 4, 4, 561, 245},       {"Label1", 28, 296, 0, 0},
        {"VersionSelf", 16, 312, 121, 21}, {"Label9", 16, 340, 0, 0},
        {"CPUType", 44, 336, 93, 21},      {"Label10", 4, 364, 0, 0},
        {"Edit2", 116, 360, 33, 21},       {"GroupBox7", 152, 296, 365, 89},
        {"MonOnOff", 8, 16, 57, 17},       {"CurTest", 8, 32, 133, 17},
        {"LoggingEn", 8, 48, 101, 17},     {"EnSnd", 8, 64, 177, 17},
        {"Label13", 80, 16, 0, 0},         {"LabStep", 120, 16, 0, 0},
        {"CheckData", 184, 12, 49, 17},    {"Label2", 204, 28, 0, 0},
        {"Label3", 204, 44, 0, 0},         {"Label4", 204, 60, 0, 0},
        {"Label5", 280, 12, 0, 0},         {"Label6", 280, 28, 0, 0},
        {"Label7", 288, 44, 0, 0},         {"Label8", 288, 60, 0, 0},
        {"WinData", 388, 308, 33, 19},     {"WinErr", 388, 324, 33, 21},
        {"WinStep", 388, 340, 33, 21},     {"WinTest", 388, 356, 33, 17},
        {"WinCL", 476, 308, 33, 21},       {"WinCH", 476, 324, 33, 21},
        {"WinEmpty", 476, 340, 33, 21},    {"WinState", 476, 356, 33, 17},
        {"AboutBut", 520, 300, 67, 57},    {"ExitBut", 520, 368, 65, 17},
    };
    shownWindow();
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.name);
        QWidget* widget = control<QWidget>(p.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->pos(), QPoint(p.x, p.y));
        // Labels carry 0 for both sizes, and testing the width is enough to skip the size check
        // for them.
        if (p.width != 0) {
            EXPECT_EQ(widget->size(), QSize(p.width, p.height));
        }
    }
}

// Places alone would not reveal a wrong parent: ListView1 and ListLog both sit at 4, 4 but belong
// to different tabs.
TEST_F(MainWindowTest, ControlsSitOnTheirDesignedParents) {
    const std::pair<const char*, const char*> parents[] = {
        {"ListView1", "TabSheet1"},      {"ListLog", "TabSheet2"},
        {"MonOnOff", "GroupBox7"},       {"LabStep", "GroupBox7"},
        {"CheckData", "GroupBox7"},      {"WinErr", "TZarevoZodeWork"},
        {"WinState", "TZarevoZodeWork"}, {"ExitBut", "TZarevoZodeWork"},
    };
    for (const auto& [child, parent] : parents) {
        EXPECT_EQ(control<QWidget>(child)->parentWidget()->objectName(), parent) << child;
    }
}

// Equal minimum and maximum sizes are what keep the window from being resized; the flag takes away
// the button that would try to.
TEST_F(MainWindowTest, WindowHasFixedClientAreaNoMaximiseAndItsCaption) {
    TZarevoZodeWork& w = shownWindow();
    EXPECT_EQ(w.size(), QSize(592, 391));
    EXPECT_EQ(w.minimumSize(), QSize(592, 391));
    EXPECT_EQ(w.maximumSize(), QSize(592, 391));
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Editing Selfscan's script for Maxtor"));
}

// Each control is drawn in the face that Qt itself picks for its designed family (through the
// window's stand-ins where the system lacks it), at the designed size and style.
TEST_F(MainWindowTest, ControlsHaveTheFacesOfTheirDesignedFonts) {
    // One control with the font it was designed for. Sizes are in pixels, so the expected values
    // do not depend on the screen's resolution.
    struct Case {
        const char* control;
        const char* family;
        int pixelSize;
        bool bold;
        bool underline;
    };
    const Case cases[] = {
        {"Label1", "MS Sans Serif", 11, false, false},
        {"MonOnOff", "MS Sans Serif", 11, false, false},
        {"ListView1", "Tahoma", 11, false, false},
        {"ListLog", "Times New Roman", 13, false, false},
        {"VersionSelf", "MS Sans Serif", 13, true, false},
        {"WinData", "Tahoma", 9, false, false},
        {"ExitBut", "Times New Roman", 11, false, true},
    };
    window();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        QFont designed(QString::fromLatin1(c.family));
        designed.setPixelSize(c.pixelSize);
        designed.setBold(c.bold);
        const QFont font = control<QWidget>(c.control)->font();
        // QFontInfo names the face actually used, whereas QFont::family() would repeat the
        // requested name. Resolving both sides the same way lets the test pass where Tahoma, for
        // example, is not installed.
        EXPECT_EQ(QFontInfo(font).family().toStdString(),
                  QFontInfo(designed).family().toStdString());
        EXPECT_EQ(font.pixelSize(), c.pixelSize);
        EXPECT_EQ(font.bold(), c.bold);
        EXPECT_EQ(font.underline(), c.underline);
    }
    EXPECT_EQ(QFontInfo(QApplication::font()).family().toStdString(),
              QFontInfo(QFont(QStringLiteral("MS Sans Serif"))).family().toStdString());
}

// Where a stand-in font is wider than the designed one, a caption is set closer, never cut off.
TEST_F(MainWindowTest, CheckBoxCaptionsFitInsideTheirDesignedBoxes) {
    shownWindow();
    for (const char* name : {"MonOnOff", "CurTest", "LoggingEn", "EnSnd", "CheckData"}) {
        SCOPED_TRACE(name);
        auto* box = control<QCheckBox>(name);
        const QStyle& style = *box->style();
        // The room for the caption is the box's width less the indicator and the gap beside it.
        // With an indicator of 13 pixels and a gap of 6, MonOnOff at 57 pixels would leave 38 for
        // its text.
        const int room = box->width() - style.pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) -
                         style.pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
        EXPECT_LE(QFontMetrics(box->font()).horizontalAdvance(box->text()), room);
        // The caption may not be made to fit by shrinking it or by changing its face, so both are
        // checked along with the width.
        EXPECT_EQ(box->font().pixelSize(), 11);
        EXPECT_EQ(QFontInfo(box->font()).family(), QFontInfo(QApplication::font()).family());
    }
}

// Looks at the window as it is made, before any click or poll has touched it, so a changed default
// shows up here first.
TEST_F(MainWindowTest, StartsWithTheDesignedContents) {
    window();
    EXPECT_EQ(labStep(), QStringLiteral("XX"));
    EXPECT_EQ(control<QLineEdit>("Edit2")->text(), QStringLiteral("1000"));
    EXPECT_TRUE(control<QLineEdit>("VersionSelf")->text().isEmpty());
    EXPECT_EQ(control<QTabWidget>("PageControl1")->currentWidget()->objectName(),
              QStringLiteral("TabSheet1"));
    for (const char* box : {"MonOnOff", "CurTest", "LoggingEn", "EnSnd", "CheckData"}) {
        EXPECT_FALSE(control<QCheckBox>(box)->isChecked()) << box;
    }
    auto* cpu = control<QComboBox>("CPUType");
    EXPECT_TRUE(cpu->isEditable());
    // The box takes typed text, but NoInsert keeps that text from becoming a further item, so the
    // list stays at its two families.
    EXPECT_EQ(cpu->insertPolicy(), QComboBox::NoInsert);
    ASSERT_EQ(cpu->count(), 2);
    EXPECT_EQ(cpu->itemText(0), QStringLiteral("Poker/Ardent"));
    EXPECT_EQ(cpu->itemText(1), QStringLiteral("DSP"));
    EXPECT_EQ(cpu->currentText(), QStringLiteral("Poker/Ardent"));
    // A QTimer is no widget and is looked up directly. It has its interval, in milliseconds, from
    // the start but must not be running yet.
    auto* timer = window().findChild<QTimer*>(QStringLiteral("Timer1"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(control<QPlainTextEdit>("ListLog")->isReadOnly());
    EXPECT_EQ(table().rowCount(), 0);
    EXPECT_EQ(window().BasePort, 0x170);
    EXPECT_EQ(window().PrevState, 0);
    EXPECT_EQ(window().PrevStep, 0xFF);
    EXPECT_EQ(window().IniFileName, QStringLiteral("DEDIrazud.ini"));
    EXPECT_EQ(ZarevoZodeWork, &window());
}

// The box offers the families that the checksums know, in the table's order, and nothing else:
// a family added to one and not the other fails here.
TEST_F(MainWindowTest, TheCpuBoxOffersEveryChecksumFamilyInTheTablesOrder) {
    auto* cpu = control<QComboBox>("CPUType");
    ASSERT_EQ(static_cast<std::size_t>(cpu->count()), scandeck::kFamilyCount);
    for (std::size_t i = 0; i < scandeck::kFamilyCount; ++i) {
        const scandeck::ChecksumFamily& row = scandeck::kChecksumFamilies[i];
        const QString item = cpu->itemText(static_cast<int>(i));
        EXPECT_EQ(item.toStdString(), row.windowName);
        // Looks the shown text up again: the name in the box has to lead back to the same family,
        // not merely read the same.
        const scandeck::ChecksumFamily* named = scandeck::familyInWindow(item.toStdString());
        ASSERT_NE(named, nullptr) << item.toStdString();
        EXPECT_EQ(named->family, row.family);
    }
}

// Code that reaches the window through the global pointer must find null after the window is gone,
// not the address of a destroyed object.
TEST_F(MainWindowTest, GlobalPointerIsClearedWithTheWindow) {
    window();
    destroyWindow();
    EXPECT_EQ(ZarevoZodeWork, nullptr);
}

// The widths add up to 535 pixels (35, eight times 40, and 180), which fits in the 561 of the list
// and leaves 26 for its frame and scroll bar.
TEST_F(MainWindowTest, ListShowsTenColumnsWithCaptionsAndWidths) {
    const std::pair<const char*, int> columns[] = {
        {"PN#", 35}, {"ID", 40}, {"P1", 40}, {"P2", 40}, {"P3", 40},
        {"P4", 40},  {"P5", 40}, {"P6", 40}, {"P7", 40}, {"Description of the tests", 180},
    };
    QTableView* view = list();
    ASSERT_EQ(view->model()->columnCount(), 10);
    for (int c = 0; c < 10; ++c) {
        EXPECT_EQ(view->model()->headerData(c, Qt::Horizontal).toString(),
                  QString::fromLatin1(columns[c].first));
        EXPECT_EQ(view->horizontalHeader()->sectionSize(c), columns[c].second) << c;
    }
    EXPECT_FALSE(view->verticalHeader()->isVisible());
    EXPECT_FALSE(view->horizontalHeader()->highlightSections());
    EXPECT_TRUE(view->horizontalHeader()->sectionsClickable());
    EXPECT_TRUE(view->showGrid());
    EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    // With equal highlight colours the selected row looks the same when the focus is on another
    // window.
    const QPalette palette = view->palette();
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Highlight),
              palette.color(QPalette::Active, QPalette::Highlight));
}

TEST_F(MainWindowTest, TabOrderFollowsTheDesign) {
    const char* order[] = {
        "ExitBut",      "WinData",   "WinErr",   "WinStep",     "WinTest", "WinCL",    "WinCH",
        "WinEmpty",     "WinState",  "MonOnOff", "CheckData",   "CurTest", "EnSnd",    "LoggingEn",
        "PageControl1", "ListView1", "ListLog",  "VersionSelf", "CPUType", "AboutBut", "Edit2"};
    TZarevoZodeWork& w = window();
    QStringList seen;
    // The focus chain is a ring, so the walk ends when it is back at the window.
    for (QWidget* next = w.nextInFocusChain(); next != &w; next = next->nextInFocusChain()) {
        // Qt adds inner widgets of its own to the chain; those without a name are skipped.
        if (!next->objectName().isEmpty() && window().findChild<QWidget*>(next->objectName())) {
            seen << next->objectName();
        }
    }
    qsizetype at = -1;
    for (const char* name : order) {
        // Searching from behind the previous hit makes this a test of order that allows other
        // widgets in between. A name that is not found gives -1 and fails the check below.
        const qsizetype found = seen.indexOf(QString::fromLatin1(name), at + 1);
        EXPECT_GT(found, at) << name << " out of order in " << seen.join(' ').toStdString();
        at = found;
    }
    // Since the loop accepts other widgets ahead of a name, the first place is checked separately.
    EXPECT_EQ(seen.value(0), QStringLiteral("ExitBut"));
}

// One menu item and the menu that holds it. Entries with the same parent are listed in the order
// in which that menu must show them.
struct MenuEntry {
    const char* parent;
    const char* name;
    const char* caption;
};

TEST_F(MainWindowTest, PopupMenuHoldsItsItemsInOrderWithoutSeparators) {
    const MenuEntry entries[] = {
        {"PopupMenu1", "Edit1", "Edit"},     {"PopupMenu1", "NOP1", "NOP"},
        {"PopupMenu1", "Delete1", "Delete"}, {"Delete1", "Marktodelete1", "Mark to delete"},
        {"Delete1", "Unmark1", "Unmark"},    {"Delete1", "Deletefrommodule2", "Delete from module"},
        {"PopupMenu1", "Insert1", "Insert"}, {"Insert1", "Before1", "Before"},
        {"Insert1", "Past1", "Past"},        {"PopupMenu1", "Load1", "Load"},
        {"Load1", "Fromfile1", "From file"}, {"PopupMenu1", "Save1", "Save"},
        {"Save1", "Tofile1", "To file"},     {"PopupMenu1", "Clear1", "Clear All"},
        {"PopupMenu1", "Exit1", "Exit"},
    };
    auto* popup = control<QMenu>("PopupMenu1");
    ASSERT_NE(popup, nullptr);
    // Groups the expected captions by menu and keeps their order: Delete1 gets "Mark to delete",
    // "Unmark" and "Delete from module".
    std::map<QString, QStringList> captionsByMenu;
    for (const MenuEntry& e : entries) {
        captionsByMenu[QString::fromLatin1(e.parent)] << QString::fromLatin1(e.caption);
        // An entry is either a submenu or a plain action, and its caption comes from title() or
        // text() accordingly, so both kinds are looked for under the name.
        auto* submenu = popup->findChild<QMenu*>(QString::fromLatin1(e.name));
        auto* action = popup->findChild<QAction*>(QString::fromLatin1(e.name));
        ASSERT_TRUE(submenu || action) << e.name;
        EXPECT_EQ(submenu ? submenu->title() : action->text(), QString::fromLatin1(e.caption));
    }
    for (const auto& [menuName, captions] : captionsByMenu) {
        auto* menu =
            menuName == QStringLiteral("PopupMenu1") ? popup : popup->findChild<QMenu*>(menuName);
        QStringList shown;
        // A submenu appears among its parent's actions with its title as the text, so submenus and
        // plain items can be compared in one list.
        for (const QAction* action : menu->actions()) {
            EXPECT_FALSE(action->isSeparator());
            shown << action->text();
        }
        // Comparing whole lists also catches an extra item or one in the wrong place, which the
        // look-up by name above would let pass.
        EXPECT_EQ(shown, captions) << menuName.toStdString();
    }
}

TEST_F(MainWindowTest, RightClickOpensThePopupMenuAlsoOnAnEmptyList) {
    shownWindow();
    // The event is sent straight to the viewport, with its place given in both local and screen
    // coordinates. Control has to come back here while the menu is open, so a handler that waited
    // for a choice would hang the test.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(50, 150),
                            list()->viewport()->mapToGlobal(QPoint(50, 150)));
    QApplication::sendEvent(list()->viewport(), &event);
    auto* popup = control<QMenu>("PopupMenu1");
    EXPECT_TRUE(popup->isVisible());
    // An open popup takes the mouse and keyboard input, so it is closed before the test ends.
    popup->close();
}

// The label is hexadecimal with at least two digits: row 10 reads 0A.
TEST_F(MainWindowTest, ClickOnRowTenShowsItsNumber) {
    appendRows(20);
    shownWindow();
    clickRow(10);
    EXPECT_EQ(labStep(), QStringLiteral("0A"));
    EXPECT_EQ(table().selectedIndex(), 10);
}

// The label lags one event behind the selection: the press moves the selection from 10 to 11 while
// the label still reads 0A, and the release brings it to 0B. Press and release are sent apart
// because keyClick would hide the step in between.
TEST_F(MainWindowTest, DownArrowShowsTheRowBeforeOnKeyDownAndTheNewRowOnKeyUp) {
    appendRows(20);
    shownWindow();
    clickRow(10);
    QTest::keyPress(list(), Qt::Key_Down);
    EXPECT_EQ(labStep(), QStringLiteral("0A"));
    EXPECT_EQ(table().selectedIndex(), 11);
    QTest::keyRelease(list(), Qt::Key_Down);
    EXPECT_EQ(labStep(), QStringLiteral("0B"));
}

// Two digits are a minimum, not a limit: row 256 is 100 in hexadecimal and must not be cut to 00.
TEST_F(MainWindowTest, RowsFrom256ShowThreeDigits) {
    appendRows(300);
    shownWindow();
    clickRow(256);
    EXPECT_EQ(labStep(), QStringLiteral("100"));
}

// With no row to name, the label keeps the "XX" it starts with, whether the key is one that moves
// the selection or a letter.
TEST_F(MainWindowTest, ClickOrKeyOnAnEmptyListLeavesTheLabel) {
    shownWindow();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(60, 60));
    QTest::keyClick(list(), Qt::Key_Down);
    QTest::keyClick(list(), Qt::Key_A);
    EXPECT_EQ(labStep(), QStringLiteral("XX"));
}

// Losing the selection is no reason to reset the label: it goes on naming row 2, the last one
// clicked.
TEST_F(MainWindowTest, ClickBelowTheLastRowSelectsNoneAndLeavesTheLabel) {
    appendRows(3);
    shownWindow();
    clickRow(2);
    ASSERT_EQ(labStep(), QStringLiteral("02"));
    clickBelowLastRow();
    EXPECT_EQ(table().selectedIndex(), -1);
    EXPECT_EQ(viewSelectedRow(), -1);
    EXPECT_EQ(labStep(), QStringLiteral("02"));
}

TEST_F(MainWindowTest, SelectionByTheProgramShowsInTheListButLeavesTheLabelAndTheScroll) {
    appendRows(300);
    shownWindow();
    ASSERT_EQ(list()->verticalScrollBar()->value(), 0);
    // Every move of the list counts, also one that is undone before the check.
    const QSignalSpy scrolled(list()->verticalScrollBar(), &QAbstractSlider::valueChanged);
    table().setSelectedIndex(250);
    // Lets scrolling that was put off to the event loop happen before the checks, so that it is
    // caught too.
    QCoreApplication::processEvents();
    EXPECT_EQ(viewSelectedRow(), 250);
    EXPECT_EQ(list()->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(scrolled.isEmpty()) << "moved to " << scrolled.value(0).value(0).toInt();
    EXPECT_EQ(labStep(), QStringLiteral("XX"));
    table().setSelectedIndex(-1);
    EXPECT_EQ(viewSelectedRow(), -1);
}

TEST_F(MainWindowTest, SelectionFollowsRowsThatAreInsertedAndRemoved) {
    appendRows(10);
    shownWindow();
    clickRow(5);
    // A row put in above the selected one moves the selection along with its row, from 5 to 6.
    table().insertRow(0, scandeck::ScriptRow{});
    EXPECT_EQ(table().selectedIndex(), 6);
    EXPECT_EQ(viewSelectedRow(), 6);
    // Removing the selected row itself leaves nothing selected; the selection does not jump to a
    // neighbour.
    table().removeRow(6);
    EXPECT_EQ(table().selectedIndex(), -1);
    EXPECT_EQ(viewSelectedRow(), -1);
    // Selects again first, so that clear() has a selection to drop.
    table().setSelectedIndex(3);
    table().clear();
    EXPECT_EQ(viewSelectedRow(), -1);
    EXPECT_EQ(list()->model()->rowCount(), 0);
}

TEST_F(MainWindowTest, SpaceTogglesTheMarkOfTheSelectedRowFromAnyColumn) {
    appendRows(5);
    shownWindow();
    // Column 6 is far from the check box in column 0, so the space key has to act on the row and
    // not on the cell that was clicked.
    clickRow(3, 6);
    QTest::keyClick(list(), Qt::Key_Space);
    EXPECT_TRUE(table().row(3).marked);
    EXPECT_EQ(list()->model()->data(cell(3, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    QTest::keyClick(list(), Qt::Key_Space);
    EXPECT_FALSE(table().row(3).marked);
}

TEST_F(MainWindowTest, ClickOnTheCheckBoxTogglesTheMark) {
    appendRows(5);
    shownWindow();
    const QRect first = list()->visualRect(cell(1, 0));
    // Where the check box lies inside the cell depends on the style, so the style is asked instead
    // of using a fixed offset. The check indicator feature has to be set, as room for the box is
    // reserved on that condition.
    QStyleOptionViewItem option;
    option.initFrom(list());
    option.rect = first;
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box =
        list()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list());
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_TRUE(table().row(1).marked);
}

// A port reader that runs a probe when the driver is opened.
class ProbingPort : public scandeck::FakePortReader {
public:
    // The probe runs ahead of the base class's opening and so sees the program as it is at the
    // moment of the call. Without a probe this acts as the plain fake.
    bool OpenDriver() override {
        if (onOpen) {
            onOpen();
        }
        return FakePortReader::OpenDriver();
    }
    std::function<void()> onOpen;
};

TEST_F(MainWindowTest, DriverOpensOnceTheCatalogueExists) {
    writeCatalogue("[TESTS COLOR]\n00F5=255\n");
    auto probing = std::make_shared<ProbingPort>();
    QVariant colourAtOpen;
    // The probe runs while window() has not returned yet, so it reaches the window through the
    // global pointer. A failed assertion leaves just the lambda; the colour then stays invalid and
    // the last check of the test fails.
    probing->onOpen = [&colourAtOpen] {
        ASSERT_NE(ZarevoZodeWork, nullptr);
        scandeck::ScriptRow row;
        row.subTexts[0] = "00F5";
        ZarevoZodeWork->scriptTable().appendRow(row);
        auto* view = ZarevoZodeWork->findChild<QTableView*>(QStringLiteral("ListView1"));
        colourAtOpen = view->model()->data(view->model()->index(0, 1), Qt::BackgroundRole);
    };
    services.port = probing;
    window();
    EXPECT_EQ(probing->openCalls(), 1);
    // The catalogue's numbers hold red in the lowest byte, so 255 is pure red. Had the driver been
    // opened before the catalogue was there, the row would not have had this colour.
    EXPECT_EQ(colourAtOpen.value<QBrush>().color(), QColor(255, 0, 0));
}

TEST_F(MainWindowTest, ClosingClosesTheDriverWithoutAQuestion) {
    const char* closers[] = {"ExitBut", "Exit1", "close box"};
    for (const char* closer : closers) {
        SCOPED_TRACE(closer);
        // A new fake for each way of closing starts its count at zero. It goes into the services
        // before the next window is made, because that window opens the driver it finds there.
        port = std::make_shared<scandeck::FakePortReader>();
        services.port = port;
        destroyWindow();
        // Rows are loaded so that a question about losing them would have a cause; the empty
        // message list below shows that none was asked.
        appendRows(2);
        TZarevoZodeWork& w = shownWindow();
        if (QString::fromLatin1(closer) == QStringLiteral("ExitBut")) {
            QTest::mouseClick(control<QPushButton>("ExitBut"), Qt::LeftButton);
        } else if (QString::fromLatin1(closer) == QStringLiteral("Exit1")) {
            control<QMenu>("PopupMenu1")->findChild<QAction*>(QStringLiteral("Exit1"))->trigger();
        } else {
            w.close();
        }
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(port->closeCalls(), 1);
        EXPECT_TRUE(boxes->messages.empty());
    }
}

TEST_F(MainWindowTest, CatalogueIsReadBesideTheExecutableNotInTheWorkingFolder) {
    writeCatalogue("[TESTS COLOR]\n00F5=255\n");
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    // The decoy has the same name but gives blue for the same ID, so the colour tells which of the
    // two files was read.
    QFile decoy(elsewhere.filePath(QStringLiteral("DEDIrazud.ini")));
    ASSERT_TRUE(decoy.open(QIODevice::WriteOnly));
    decoy.write("[TESTS COLOR]\n00F5=0xFF0000\n");
    decoy.close();
    const QString before = QDir::currentPath();
    // The window is first used after this change, so its making and its reading of the colour both
    // happen in the other folder.
    QDir::setCurrent(elsewhere.path());
    appendRows(1);
    const QColor shown = background(0).value<QBrush>().color();
    // The working folder belongs to the whole process, so it is put back before the result is
    // checked and the temporary folder is deleted.
    QDir::setCurrent(before);
    EXPECT_EQ(shown, QColor(255, 0, 0));
}

TEST_F(MainWindowTest, RowsTakeTheirColourFromTheCatalogueInEveryColumn) {
    // Covers four situations: a decimal colour, an empty value, an ID that is not listed (0020)
    // and a number with a fourth byte. In 0x01C08040 red is 40, green 80 and blue C0, and the
    // leading 01 has no effect.
    writeCatalogue("[TESTS COLOR]\n00F5=255\n0010=\n0011=0x01C08040\n");
    appendRows(1, "00F5");
    appendRows(1, "0010");
    appendRows(1, "0020");
    appendRows(1, "0011");
    for (int column = 0; column < 10; ++column) {
        EXPECT_EQ(background(0, column).value<QBrush>().color(), QColor(255, 0, 0)) << column;
        // An entry with an empty value leaves the cell without a colour of its own, unlike the
        // missing entry below, which gives white.
        EXPECT_FALSE(background(1, column).isValid()) << column;
    }
    EXPECT_EQ(background(2).value<QBrush>().color(), QColor(255, 255, 255));
    EXPECT_EQ(background(3).value<QBrush>().color(), QColor(0x40, 0x80, 0xC0));
    EXPECT_TRUE(boxes->errors.empty());
}

// What the screen shows, not what a drawing made now would show.
TEST_F(MainWindowTest, AChangedCatalogueHasEveryRowDrawnAgainInItsColours) {
    writeCatalogue("[TESTS COLOR]\n00F5=255\n");
    appendRows(6);
    shownWindow();
    // Reads the pixels of the window from the screen. Asking the model would give the new colour
    // at once, even if nothing had been drawn again.
    const auto shownColours = [this] {
        QCoreApplication::processEvents();
        const QImage shown =
            QGuiApplication::primaryScreen()->grabWindow(window().winId()).toImage();
        std::vector<QColor> colours;
        for (int row = 0; row < table().rowCount(); ++row) {
            const QRect cell = list()->visualRect(list()->model()->index(row, 9));
            const QPoint inWindow = list()->viewport()->mapTo(&window(), cell.center());
            colours.push_back(shown.pixelColor(inWindow));
        }
        return colours;
    };
    // A change reaches the screen by way of the event loop, so this keeps looking for up to three
    // seconds until all rows have the colour, and gives false if they do not.
    const auto allShow = [&](const QColor& colour) {
        return QTest::qWaitFor(
            [&] {
                const std::vector<QColor> colours = shownColours();
                return std::all_of(colours.begin(), colours.end(),
                                   [&](const QColor& shown) { return shown == colour; });
            },
            3000);
    };
    // The first colour has to be on the screen before the file changes; otherwise the first
    // drawing could already show the new one and prove nothing.
    ASSERT_TRUE(allShow(QColor(255, 0, 0)));

    writeCatalogue("[TESTS COLOR]\n00F5=0x00FF00\n"); // written in place
    EXPECT_TRUE(allShow(QColor(0, 255, 0)));

    // Replaced under its name, as editors save.
    const QString replacement = exeDir() + QStringLiteral("DEDIrazud.ini.new");
    QFile file(replacement);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[TESTS COLOR]\n00F5=0xFF0000\n");
    file.close();
    // std::filesystem::rename replaces an existing file on every system (std::rename does not
    // on Windows).
    std::error_code renamed;
    // The error_code form does not throw on failure, so the assertion below can report the
    // system's message.
    std::filesystem::rename(
        std::filesystem::path(replacement.toStdU16String()),
        std::filesystem::path((exeDir() + QStringLiteral("DEDIrazud.ini")).toStdU16String()),
        renamed);
    ASSERT_FALSE(renamed) << renamed.message();
    EXPECT_TRUE(allShow(QColor(0, 0, 255)));
    // The rename put another file under the name, so a watch tied to the old file would miss this
    // write.
    writeCatalogue("[TESTS COLOR]\n00F5=0xFFFFFF\n"); // and watched again after that
    EXPECT_TRUE(allShow(QColor(255, 255, 255)));

    // For a moment there is no file at all; watching has to survive that and notice the new one.
    QFile::remove(exeDir() + QStringLiteral("DEDIrazud.ini"));
    writeCatalogue("[TESTS COLOR]\n00F5=255\n"); // removed, then made anew
    EXPECT_TRUE(allShow(QColor(255, 0, 0)));
    EXPECT_TRUE(boxes->errors.empty());
}

TEST_F(MainWindowTest, ACellWhoseTextIsCutShowsTheWholeTextAsItsTooltip) {
    // The tags and the ampersand are there on purpose: a tooltip that took the text for HTML would
    // swallow the tags.
    const std::string longText =
        "Read scan of the whole surface, <b>every</b> head & zone, with the retries off";
    appendRows(3);
    table().setSubText(0, 8, longText);
    table().setSubText(1, 8, "Short");
    table().setSubText(2, 0, "ABCDEFGHIJ"); // an ID as no module gives one, too wide for its cell
    shownWindow();
    // The tip comes and goes with the style's effects, so it is waited for.
    const auto toolTipAt = [this](int row, int column) {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
        const QRect cell = list()->visualRect(list()->model()->index(row, column));
        QHelpEvent event(QEvent::ToolTip, cell.center(),
                         list()->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(list()->viewport(), &event);
        // Turning the tip's HTML back into plain text gives the original if it was escaped, and
        // loses the "<b>" if it was not. When no tip appears within 200 milliseconds the answer is
        // an empty string.
        return QTest::qWaitFor([] { return QToolTip::isVisible(); }, 200)
                   ? QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText()
                   : QString();
    };
    EXPECT_EQ(toolTipAt(0, 9), QString::fromStdString(longText)) << "as plain text";
    EXPECT_EQ(toolTipAt(1, 9), QString()) << "a text that fits";
    EXPECT_EQ(toolTipAt(2, 1), QStringLiteral("ABCDEFGHIJ"));
    EXPECT_EQ(toolTipAt(2, 2), QString()) << "four digits fit";
    EXPECT_EQ(toolTipAt(0, 0), QString()) << "the PN# beside its check box";
}

TEST_F(MainWindowTest, WithoutACatalogueRowsAreWhiteAndNothingIsReported) {
    appendRows(2);
    shownWindow();
    // Forces a drawing, so that an error raised while a row is painted would be among the errors
    // checked below.
    list()->viewport()->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(background(0).value<QBrush>().color(), QColor(255, 255, 255));
    EXPECT_TRUE(boxes->errors.empty());
    EXPECT_TRUE(boxes->messages.empty());
}

TEST_F(MainWindowTest, BadColourIsReportedOncePerValueNotAtEveryDrawing) {
    writeCatalogue("[TESTS COLOR]\n00F5=zz\n");
    appendRows(3);
    shownWindow();
    // Three rows with the same bad value are drawn again and again, yet one report is expected, so
    // the count must not follow rows or repaints.
    for (int i = 0; i < 3; ++i) {
        list()->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    // A value that is no number leaves the row without a colour. Asking the model here is one more
    // chance for a second report, which the count below would show.
    EXPECT_FALSE(background(0).isValid());
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes->errors.size(), 1U);
    EXPECT_EQ(boxes->errors[0], QStringLiteral("'zz' is not a valid integer value."));

    // Another bad value for the same ID is a new mistake and gets its own report.
    writeCatalogue("[TESTS COLOR]\n00F5=yy\n");
    list()->viewport()->repaint();
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes->errors.size(), 2U);
    EXPECT_EQ(boxes->errors[1], QStringLiteral("'yy' is not a valid integer value."));
}

TEST_F(MainWindowTest, LogDropsMessagesWhileUnticked) {
    // Sent while the box is unticked. It is dropped and not held back: ticking the box leaves the
    // log empty, and the later message is its sole line.
    window().AddToLog(QStringLiteral("Selfscan running!"));
    control<QCheckBox>("LoggingEn")->setChecked(true);
    EXPECT_TRUE(control<QPlainTextEdit>("ListLog")->toPlainText().isEmpty());
    window().AddToLog(QStringLiteral("Selfscan has interrupted or has ended!"));
    const QStringList lines =
        control<QPlainTextEdit>("ListLog")->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" - Selfscan has interrupted or has ended!")));
}

TEST_F(MainWindowTest, LogLineIsTheTimeOfDayASeparatorAndTheMessage) {
    // The fake clock fixes the time of both lines, so the result does not depend on when the test
    // runs. The second time is earlier in the day, yet its line still comes second.
    clock->time = QTime(13, 5, 9);
    control<QCheckBox>("LoggingEn")->setChecked(true);
    window().AddToLog(QStringLiteral("Test 0A (ID = 00F5, ) running."));
    clock->time = QTime(0, 0, 1);
    window().AddToLog(QStringLiteral("after midnight"));
    const QStringList lines =
        control<QPlainTextEdit>("ListLog")->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    const QString timeText = lines[0].section(QStringLiteral(" - "), 0, 0);
    EXPECT_EQ(lines[0], timeText + QStringLiteral(" - Test 0A (ID = 00F5, ) running."));
    // The way the time is written varies with the locale, so the pattern accepts 13:05:09 as well
    // as 1:05:09 or 01:05:09, with any non-digit between the parts.
    EXPECT_TRUE(timeText.contains(QRegularExpression(QStringLiteral("^0?1?[13]\\D05\\D09"))))
        << timeText.toStdString();
    EXPECT_FALSE(timeText.contains(QStringLiteral("UTC")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" - after midnight")));
}

// Closing the driver fails: the failure shows in the error box and the window still closes.
class ThrowingClosePort : public scandeck::FakePortReader {
public:
    // The base class counts the call before the exception leaves, so the fake still records that
    // closing was tried.
    void CloseDriver() override {
        FakePortReader::CloseDriver();
        throw std::runtime_error("port gone");
    }
};

TEST_F(MainWindowTest, FailureInAHandlerShowsTheErrorBoxAndTheProgramGoesOn) {
    services.port = std::make_shared<ThrowingClosePort>();
    TZarevoZodeWork& w = shownWindow();
    QTest::mouseClick(control<QPushButton>("ExitBut"), Qt::LeftButton);
    ASSERT_EQ(boxes->errors.size(), 1U);
    // The box shows the exception's text with a full stop added: "port gone" becomes "port gone."
    EXPECT_EQ(boxes->errors[0], QStringLiteral("port gone."));
    EXPECT_FALSE(w.isVisible());
}

// Runs `probe` on the About box once it is shown modally; closes it if the probe did not.
void withAboutBox(QPushButton* aboutBut, const std::function<void(TAbout&)>& probe) {
    // Both timers hang on this object and end with it when the function returns. The three-second
    // one therefore cannot close a box of a later test, and the first cannot call a probe that no
    // longer exists.
    QObject guard;
    // Has to be set before the click: the click does not return while the modal box is open, and
    // the timer fires inside the box's own event loop.
    QTimer::singleShot(0, &guard, [&probe] {
        auto* box = qobject_cast<TAbout*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        probe(*box);
    });
    // Keeps the test from hanging when the probe leaves the box open or stops at a failed
    // assertion.
    QTimer::singleShot(3000, &guard, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        }
    });
    QTest::mouseClick(aboutBut, Qt::LeftButton);
}

TEST_F(MainWindowTest, EscClosesTheAboutBoxOtherKeysDoNothing) {
    shownWindow();
    bool openAfterOtherKeys = false;
    bool closedByEsc = false;
    // The second run shows that the box can be opened again after Esc has closed it.
    for (int run = 0; run < 2; ++run) {
        withAboutBox(control<QPushButton>("AboutBut"), [&](TAbout& box) {
            // Return and Space would press a button in an ordinary dialog, so they are the
            // likeliest keys to close the box by mistake.
            for (Qt::Key key : {Qt::Key_A, Qt::Key_Return, Qt::Key_Space, Qt::Key_F1}) {
                QTest::keyClick(&box, key);
            }
            // The box is looked at before Esc is sent, and the results are kept in outer variables
            // because the checks run after the box has been closed.
            openAfterOtherKeys = box.isVisible();
            QTest::keyClick(&box, Qt::Key_Escape);
            closedByEsc = !box.isVisible();
        });
        EXPECT_TRUE(openAfterOtherKeys) << run;
        EXPECT_TRUE(closedByEsc) << run;
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Makes the box directly, without the main window or its fixture, so it has to work with no
// catalogue and no port.
TEST(AboutBoxTest, ShowsItsTitleLinesAndPictureWithNothingToFocus) {
    TAbout box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(box.size(), QSize(319, 238));
    EXPECT_FALSE(box.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    auto* label4 = box.findChild<QLabel*>(QStringLiteral("Label4"));
    auto* label5 = box.findChild<QLabel*>(QStringLiteral("Label5"));
    ASSERT_TRUE(label4 && label5);
    EXPECT_EQ(label4->text(), QStringLiteral("Программа редактирования"));
    EXPECT_EQ(label5->text(), QStringLiteral("скрипта селфскана на максторах"));
    EXPECT_TRUE(label4->font().bold());
    EXPECT_EQ(label4->font().pixelSize(), 16);
    auto* image = box.findChild<QLabel*>(QStringLiteral("Image1"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->geometry(), QRect(208, 84, 81, 69));
    // The picture is 81 by 66 pixels and its label 81 by 69, so scaling stretches it by three
    // pixels in height to fill the label.
    EXPECT_TRUE(image->hasScaledContents());
    EXPECT_EQ(image->pixmap().size(), QSize(81, 66));
    // These lines must say something, but their wording is left open.
    for (const char* credit : {"Label1", "Label2", "Label3"}) {
        EXPECT_FALSE(box.findChild<QLabel*>(QString::fromLatin1(credit))->text().isEmpty());
    }
    // With no child able to take the focus, key presses go to the box itself, where Esc is
    // handled.
    for (const QWidget* child : box.findChildren<QWidget*>()) {
        EXPECT_EQ(child->focusPolicy(), Qt::NoFocus) << child->objectName().toStdString();
    }
}

} // namespace
