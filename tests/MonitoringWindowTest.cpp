/*
 * Sets values in a simulated port, lets a poll read them and checks what the window makes of them:
 * box texts, list selection, log lines, tooltips and sounds. Register changes show up only at the
 * next poll, so tests set the registers, deliver an expiry and then look. Most expiries are
 * emitted directly, which keeps the tests independent of real time; one interval test lets the
 * real timer run. The check boxes toggle, so the order and number of clicks decide which options
 * are on.
 */
#include "WindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocumentFragment>
#include <QTimer>
#include <climits>
#include <optional>
#include <vector>

namespace {

// The boxes that a poll fills and switching off empties. WinData joins in only while CheckData is
// ticked, so a test that expects text in all of them ticks it first.
constexpr const char* kBoxNames[] = {"WinState", "WinEmpty", "WinCH",  "WinCL",
                                     "WinTest",  "WinStep",  "WinErr", "WinData"};

// The main window with the monitoring panel driven by clicks, typing and Timer1's expiries.
class MonitoringWindow : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        shownWindow();
    }

    QCheckBox* box(const char* name) { return control<QCheckBox>(name); }
    // A click toggles: a second one on the same box takes the tick away again.
    void click(const char* name) { QTest::mouseClick(box(name), Qt::LeftButton); }
    QLineEdit* edit(const char* name) { return control<QLineEdit>(name); }
    QTimer* timer1() { return control<QTimer>("Timer1"); }
    /// One expiry of Timer1, as its event would deliver it.
    void expire() { QMetaObject::invokeMethod(timer1(), "timeout"); }

    // Offset 7 holds Status and offset 2 the step. The other registers keep their values, and the
    // window learns of the change at the next poll.
    void setDrive(std::uint8_t status, std::uint8_t step) {
        port->setRegister(7, status);
        port->setRegister(2, step);
    }
    /// Replaces the whole text of Edit2 in one change, as a paste does.
    void typeInterval(const QString& text) { edit("Edit2")->setText(text); }
    /// Whether an expiry of Timer1 polled (a poll reads Status first).
    bool expiryPolls() {
        // Drops the reads of earlier polls, which would otherwise count as reads of this expiry.
        port->clearReads();
        expire();
        return !port->byteReads().empty();
    }
    QStringList logLines() {
        // Skipping empty parts makes an empty log give no lines instead of one empty line.
        return control<QPlainTextEdit>("ListLog")->toPlainText().split(QLatin1Char('\n'),
                                                                       Qt::SkipEmptyParts);
    }
    int selectedListRow() {
        const QModelIndexList rows = list()->selectionModel()->selectedRows();
        // Gives -1 for no selected row and also for several, so a row number means exactly one is
        // selected.
        return rows.size() == 1 ? rows.front().row() : -1;
    }
};

TEST_F(MonitoringWindow, TheFirstPollComesOneIntervalAfterSwitchingOn) {
    click("MonOnOff");
    ASSERT_TRUE(box("MonOnOff")->isChecked());
    // Switching on starts the timer but reads no register itself.
    EXPECT_TRUE(port->byteReads().empty());
    EXPECT_TRUE(timer1()->isActive());
    EXPECT_EQ(timer1()->interval(), 1000);
    EXPECT_TRUE(expiryPolls());
}

TEST_F(MonitoringWindow, SwitchingOffEmptiesTheBoxesButKeepsLabStepAndSelection) {
    // The rows must exist before CurTest is clicked, because an empty table takes that tick away
    // again.
    appendRows(3);
    for (std::uint16_t offset = 0; offset < 8; ++offset) {
        port->setRegister(offset, 0x21);
    }
    setDrive(0x50, 1);
    click("CheckData");
    click("CurTest");
    click("MonOnOff");
    expire();
    for (const char* name : kBoxNames) {
        EXPECT_FALSE(edit(name)->text().isEmpty()) << name;
    }
    ASSERT_EQ(selectedListRow(), 1);

    click("MonOnOff");
    for (const char* name : kBoxNames) {
        EXPECT_EQ(edit(name)->text(), QString()) << name;
    }
    EXPECT_EQ(labStep(), "01");
    EXPECT_EQ(selectedListRow(), 1);
    EXPECT_EQ(table().selectedIndex(), 1);
    EXPECT_FALSE(timer1()->isActive());
    EXPECT_FALSE(window().timer1Enabled());
    // A PrevState of 0 matches what a fresh start has, so nothing of the finished run carries
    // over.
    EXPECT_EQ(window().PrevState, 0);
    EXPECT_TRUE(box("CurTest")->isChecked());
}

TEST_F(MonitoringWindow, ARunningStepIsSelectedAndLoggedOnce) {
    appendRows(4);
    table().setSubText(2, scandeck::ScriptRow::kDescription, "Write test");
    table().setSelectedIndex(0);
    click("LoggingEn");
    click("CurTest");
    click("EnSnd");
    click("MonOnOff");
    setDrive(0x50, 0);
    expire();
    setDrive(0x10, 2);
    expire();
    // Polls the same registers again: still two log lines and two sounds afterwards, so only
    // changes are reported, not each poll.
    expire();

    EXPECT_EQ(selectedListRow(), 2);
    EXPECT_EQ(labStep(), "02");
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(" - Selfscan running!")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(" - Test 02 (ID = 00F5, Write test) running."))
        << lines[1].toStdString();
    const std::vector<QString> sounds = {"EndSelf.wav", "StartSelf.wav"};
    EXPECT_EQ(sound->played, sounds);
    EXPECT_EQ(edit("WinState")->text(), "10");
    EXPECT_EQ(edit("WinState")->toolTip(), "DSC");
}

// A channel without a drive reads FF in every register (nothing drives the bus) or 00: the log
// says so once for each start of access, the group's tooltip while it lasts. The data register
// counts for nothing: it is read only when asked for.
TEST_F(MonitoringWindow, AChannelOnWhichNoDriveAnswersIsToldOnce) {
    // The tooltip is rich text. Comparing its plain text keeps markup from splitting the phrases
    // searched for.
    const auto toolTip = [this] {
        return QTextDocumentFragment::fromHtml(control<QGroupBox>("GroupBox7")->toolTip())
            .toPlainText();
    };
    const auto setAll = [this](std::uint16_t value) {
        // Starts at 1 to leave out the data register at offset 0, which gets 0x1234 below and must
        // not count as an answer.
        for (std::uint16_t offset = 1; offset < 8; ++offset) {
            port->setRegister(offset, value);
        }
    };
    click("LoggingEn");
    setAll(0xFF);
    port->setRegister(0, 0x1234);
    click("MonOnOff");
    expire();
    expire();
    QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains("No drive answers on ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(": every register reads FF.")) << lines[0].toStdString();
    EXPECT_TRUE(toolTip().contains("every register reads FF")) << toolTip().toStdString();

    // Only two registers change and the rest stay FF, yet that is enough for the drive to count as
    // answering.
    setDrive(0x50, 0);
    expire();
    EXPECT_FALSE(toolTip().contains("No drive")) << toolTip().toStdString();
    setAll(0x00);
    expire();
    EXPECT_TRUE(toolTip().contains("every register reads 00")) << toolTip().toStdString();
    EXPECT_EQ(logLines().size(), 1) << "told once while access stays on";
    // One register that is not FF is a drive that answers, however oddly.
    setAll(0xFF);
    port->setRegister(3, 0x01);
    expire();
    EXPECT_FALSE(toolTip().contains("No drive")) << toolTip().toStdString();
}

TEST_F(MonitoringWindow, AStepWithoutARowReplacesTheUsersSelectionByNone) {
    appendRows(3);
    click("CurTest");
    click("MonOnOff");
    // Three rows have the indexes 0 to 2, so step 3 is the first one without a row.
    setDrive(0x10, 3);
    table().setSelectedIndex(1);
    expire();
    EXPECT_EQ(selectedListRow(), -1);
    EXPECT_EQ(table().selectedIndex(), -1);

    click("CurTest");
    table().setSelectedIndex(1);
    expire();
    EXPECT_EQ(selectedListRow(), 1) << "left alone without Show current test";
}

// Covers three moments at which the tick is lost: ticking, polling and switching off. Each part
// relies on the one before having left CurTest unticked, since its click would otherwise remove
// the tick, and appends a row first so that the tick holds.
TEST_F(MonitoringWindow, AnEmptyTableUnticksShowCurrentTest) {
    click("CurTest");
    EXPECT_FALSE(box("CurTest")->isChecked()) << "ticked on an empty table";

    appendRows(1);
    click("CurTest");
    click("MonOnOff");
    table().clear();
    expire();
    EXPECT_FALSE(box("CurTest")->isChecked()) << "a poll on an emptied table";

    appendRows(1);
    click("CurTest");
    table().clear();
    click("MonOnOff");
    EXPECT_FALSE(box("CurTest")->isChecked()) << "switching off with an empty table";
}

TEST_F(MonitoringWindow, WithoutDataTheDataBoxKeepsItsText) {
    click("MonOnOff");
    port->setRegister(0, 0xABCD);
    click("CheckData");
    expire();
    EXPECT_EQ(edit("WinData")->text(), "ABCD");
    click("CheckData");
    port->setRegister(0, 0x1111);
    port->clearReads();
    expire();
    EXPECT_EQ(edit("WinData")->text(), "ABCD");
    // The unchanged text alone could hide a read whose result is dropped; the empty list of word
    // reads shows that offset 0 was not read.
    EXPECT_TRUE(port->wordReads().empty());
}

// One change to Edit2 and its expected outcome. Steps build on each other: text that gives no
// number leaves the interval of the step before in force.
struct IntervalStep {
    QString text;              // the whole text of Edit2 after the change
    bool backspace;            // made by deleting the last character, else set at once
    std::optional<int> active; // Timer1's interval, or no value when it must not tick
    QString error;             // the error box text, if any
};

TEST_F(MonitoringWindow, TheIntervalFieldSetsTheTimer) {
    click("MonOnOff");
    // The order matters. Empty text and the two invalid ones keep the initial 1000, 0 stops the
    // ticks, and 1000 restarts them. Four backspaces then give 100, 10, 1 and empty text, which
    // keeps 1. $10 is read as hexadecimal, 16, and -1 as 4294967295, whose first timer run is
    // INT_MAX.
    const std::vector<IntervalStep> steps = {
        {"", false, 1000, {}},
        {"x", false, 1000, "'x' is not a valid integer value."},
        {"12 ", false, 1000, "'12 ' is not a valid integer value."},
        {"0", false, std::nullopt, {}},
        {"1000", false, 1000, {}},
        {"100", true, 100, {}},
        {"10", true, 10, {}},
        {"1", true, 1, {}},
        {"", true, 1, {}},
        {"$10", false, 16, {}},
        {"-1", false, INT_MAX, {}},
    };
    for (const IntervalStep& step : steps) {
        SCOPED_TRACE("text '" + step.text.toStdString() + "'");
        boxes->errors.clear();
        if (step.backspace) {
            // Moves the cursor to the end without selecting, so Backspace removes one character
            // only.
            edit("Edit2")->end(false);
            QTest::keyClick(edit("Edit2"), Qt::Key_Backspace);
        } else {
            typeInterval(step.text);
        }
        ASSERT_EQ(edit("Edit2")->text(), step.text);
        // Stays true even for 0: the monitor is still enabled while its timer stands still, which
        // is why both are checked.
        EXPECT_TRUE(window().timer1Enabled());
        EXPECT_EQ(timer1()->isActive(), step.active.has_value());
        if (step.active) {
            EXPECT_EQ(timer1()->interval(), *step.active);
        }
        const std::vector<QString> errors =
            step.error.isEmpty() ? std::vector<QString>{} : std::vector<QString>{step.error};
        EXPECT_EQ(boxes->errors, errors);
    }
}

TEST_F(MonitoringWindow, AnIntervalOfZeroStopsTheTicksUntilANewValue) {
    click("MonOnOff");
    typeInterval("0");
    EXPECT_FALSE(timer1()->isActive());
    // Runs the event loop for real. A QTimer started with an interval of 0 would fire on every
    // pass of it, so reads would show up here.
    QTest::qWait(20);
    EXPECT_TRUE(port->byteReads().empty());
    typeInterval("5");
    EXPECT_TRUE(timer1()->isActive());
    // Waits for a poll by the timer itself and returns as soon as one has read; 2000 ms is only
    // the upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !port->byteReads().empty(); }, 2000));
}

TEST_F(MonitoringWindow, TheLongestIntervalLastsItsFullLength) {
    click("MonOnOff");
    typeInterval("-1");
    // 4294967295 ms run as two timer runs of INT_MAX ms and one of 1 ms.
    EXPECT_FALSE(expiryPolls());
    EXPECT_EQ(timer1()->interval(), INT_MAX);
    EXPECT_FALSE(expiryPolls());
    EXPECT_EQ(timer1()->interval(), 1);
    EXPECT_TRUE(expiryPolls());
    EXPECT_EQ(timer1()->interval(), INT_MAX);
    EXPECT_TRUE(timer1()->isActive());
}

TEST_F(MonitoringWindow, TheSameIntervalKeepsTheCountAndANewOneRestartsIt) {
    click("MonOnOff");
    typeInterval("-1");
    EXPECT_FALSE(expiryPolls());
    // The same number as -1, written without the sign. Had it restarted the count, the second
    // expiry after it would still be one without a poll.
    typeInterval("4294967295");
    EXPECT_FALSE(expiryPolls());
    EXPECT_TRUE(expiryPolls()) << "the count went on through the same value";

    EXPECT_FALSE(expiryPolls());
    // One long run has already passed here. The new value drops what is left of the count, so the
    // very next expiry polls.
    typeInterval("1000");
    EXPECT_EQ(timer1()->interval(), 1000);
    EXPECT_TRUE(expiryPolls());
}

TEST_F(MonitoringWindow, TheIntervalHoldsAcrossSwitchingOffAndOn) {
    // Typed while the monitor is off: the value is kept and used once it is switched on.
    typeInterval("250");
    click("MonOnOff");
    EXPECT_EQ(timer1()->interval(), 250);
    click("MonOnOff");
    click("MonOnOff");
    EXPECT_EQ(timer1()->interval(), 250);
    EXPECT_TRUE(timer1()->isActive());
}

class MonitoringWithoutAccessWindow : public MonitoringWindow {
protected:
    void SetUp() override {
        // Comes before the base SetUp so that the window already finds access unavailable when it
        // is created and shown.
        port->setAccessAvailable(false);
        MonitoringWindow::SetUp();
    }
};

TEST_F(MonitoringWithoutAccessWindow, EveryBoxShowsZeroAndOnlyTheReasonIsLogged) {
    appendRows(2);
    click("LoggingEn");
    click("CheckData");
    click("CurTest");
    click("EnSnd");
    click("MonOnOff");
    for (int poll = 0; poll < 2; ++poll) {
        expire();
        for (const char* name : kBoxNames) {
            // Without access registers read as zero; WinData shows a word in four digits, the
            // others a byte in two.
            EXPECT_EQ(edit(name)->text(), QString(name) == "WinData" ? "0000" : "00") << name;
        }
    }
    // The step reads as 0 as well, so CurTest selects the first row.
    EXPECT_EQ(selectedListRow(), 0);
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1) << "no state change is logged";
    EXPECT_TRUE(lines[0].endsWith(" - Port access is off: port access is not available"))
        << lines[0].toStdString();
    EXPECT_TRUE(sound->played.empty());
}

} // namespace

// Switches off through the Edit1 action instead of the check box and expects the effects a click
// has. The asserts before the trigger make sure that a poll has filled the boxes; otherwise
// finding them empty would prove nothing.
TEST_F(MonitoringWindow, EditSwitchesARunningMonitorOffWithAllItsEffects) {
    appendRows(2);
    setDrive(0x10, 7); // a step without a row, so the poll leaves no row selected
    click("CurTest");
    click("MonOnOff");
    expire();
    ASSERT_EQ(edit("WinState")->text(), "10");
    ASSERT_EQ(table().selectedIndex(), -1);

    window().findChild<QAction*>(QStringLiteral("Edit1"))->trigger();

    EXPECT_FALSE(box("MonOnOff")->isChecked());
    EXPECT_FALSE(window().timer1Enabled());
    EXPECT_FALSE(timer1()->isActive());
    EXPECT_EQ(window().PrevState, 0);
    for (const char* name : kBoxNames) {
        EXPECT_EQ(edit(name)->text(), QString()) << name;
    }
}
