// Port access that is off, told in the window: the real window and its real port reader with a
// stand-in helper beside the editor (never the real helper, never a port).

#include "HelperBesideFixture.h"
#include "PortProtocol.h"

#include <QLineEdit>
#include <functional>

namespace {

// Runs the real window against a stub helper whose mode string decides how port access fails, and
// reads the outcome back from the message boxes, the Monitoring group's tool tip, the log and the
// register fields. The helper file and the services must be set up before shownWindow(), because
// the helper already starts with the window. Boxes may open after the poll that caused them, so
// the tests wait with boxShown() before reading a text and call settle() before counting that
// nothing more came.
class PortAccessWindow : public HelperBesideFixture {
protected:
    /// Switches monitoring on with logging, and polls once.
    void switchOnAndPoll() {
        // This click toggles, so a test that switches on a second time must first click MonOnOff
        // off. Tests that read the log click LoggingEn themselves beforehand.
        click("MonOnOff");
        expire();
    }
    // `count` is the total since the list was last cleared, not the number of new boxes: the
    // second switch-on waits for 2. It returns as soon as the total is reached, so it can't show
    // that no further box follows.
    bool boxShown(std::size_t count) {
        return QTest::qWaitFor([&] { return boxes->errors.size() >= count; }, 2000);
    }
};

TEST_F(PortAccessWindow, ARefusalIsToldOnceInTheHelpersWords) {
    placeHelper("no");
    useRealPortAccess();
    shownWindow();
    click("LoggingEn");
    switchOnAndPoll();
    EXPECT_TRUE(boxes->errors.empty()) << "no box opens inside the poll that found the failure";
    ASSERT_TRUE(boxShown(1));
    const QString box = boxes->errors.front();
    EXPECT_TRUE(
        box.startsWith("Port access is off: the port helper refused: test channel is busy."))
        << box.toStdString();
    EXPECT_TRUE(box.contains("right-click the Monitoring group")) << box.toStdString();
    // simplified() folds runs of white space, so the two texts may differ in line breaks but not
    // in words.
    EXPECT_EQ(groupToolTip().simplified(), box.simplified());

    // Further polls meet the same failure and must add neither a box nor a log line.
    for (int poll = 0; poll < 3; ++poll) {
        expire();
    }
    settle();
    EXPECT_EQ(boxes->errors.size(), 1u);
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(" - Port access is off: the port helper refused: test channel "
                                  "is busy"))
        << lines[0].toStdString();
    EXPECT_EQ(control<QLineEdit>("WinState")->text(), "00");
    EXPECT_EQ(control<QLineEdit>("WinStep")->text(), "00");
}

TEST_F(PortAccessWindow, SwitchingOnAgainStartsTheHelperAgainUntilTheCauseIsMended) {
    placeHelper("no");
    useRealPortAccess();
    shownWindow();
    EXPECT_EQ(serveRun(1), "") << "started with the window";
    // A helper that has not answered yet may hold an old answer: switching on starts it anew.
    switchOnAndPoll();
    EXPECT_EQ(serveRun(2), "");
    ASSERT_TRUE(boxShown(1));

    click("MonOnOff");
    switchOnAndPoll();
    EXPECT_EQ(serveRun(3), "");
    ASSERT_TRUE(boxShown(2)) << "told again at the next switch-on";

    placeHelper("ok"); // the technician freed the channel
    click("MonOnOff");
    switchOnAndPoll();
    EXPECT_EQ(serveRun(4), "") << "no --channel for the default channel";
    settle();
    EXPECT_EQ(boxes->errors.size(), 2u);
    EXPECT_EQ(control<QLineEdit>("WinState")->text(), "50");
    EXPECT_EQ(groupToolTip(), "Port access is on: watching the default channel, command block "
                              "at 0x170.");

    // One start with the window and three switch-ons make four runs; this switch-on finds a
    // serving helper and must not make a fifth.
    click("MonOnOff");
    switchOnAndPoll();
    settle();
    EXPECT_EQ(serveRuns().size(), 4) << "a serving helper is kept";
}

TEST_F(PortAccessWindow, WithoutAHelperItRunsTheBoxNamesItAndWhereItWasLookedFor) {
    struct Case {
        const char* name;
        std::function<void()> place;
        QString why;
        QString advice;
    };
    // Each `place` runs after the old helper file is removed, so the missing case has nothing to
    // do. The expected reasons are the system's texts for ENOENT and EACCES.
    const Case cases[] = {
        {"missing", [] {}, "No such file or directory", "Install the ScanDeck package"},
        {"not executable", [this] { placeHelper("ok", false); }, "Permission denied",
         "group scandeck"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(helperPath());
        c.place();
        // All passes share one list of boxes; without clearing it, boxShown(1) would be satisfied
        // by the box of the pass before.
        boxes->errors.clear();
        useRealPortAccess();
        shownWindow();
        click("LoggingEn");
        click("MonOnOff");
        ASSERT_TRUE(boxShown(1)) << "told at the switch itself, before any poll";
        const QString box = boxes->errors.front();
        EXPECT_TRUE(box.contains("cannot start the port helper " + helperPath() + ": " + c.why))
            << box.toStdString();
        EXPECT_TRUE(box.contains(c.advice)) << box.toStdString();
        EXPECT_TRUE(groupToolTip().contains(helperPath()));
        ASSERT_EQ(logLines().size(), 1);
        EXPECT_TRUE(logLines()[0].contains(helperPath()));
        destroyWindow();
    }
}

// On ScanDeck Live the box gives the live system's advice, never the installed one's.
TEST_F(PortAccessWindow, OnTheLiveSystemTheBoxGivesItsAdvice) {
    // No helper is placed, so this is the failure of the missing case above; only the advice
    // differs.
    useRealPortAccess();
    services.onLive = true;
    shownWindow();
    click("MonOnOff");
    ASSERT_TRUE(boxShown(1));
    const QString box = boxes->errors.front();
    EXPECT_TRUE(box.contains("write the image to it again")) << box.toStdString();
    EXPECT_FALSE(box.contains("Install")) << box.toStdString();
}

TEST_F(PortAccessWindow, AnEscapeInTheReasonArrivesEscaped) {
    // The stub's say mode sends its text as the whole first line, so the refusal prefix is added
    // here. It decodes %1b and %07 into the raw bytes 0x1B and 0x07.
    placeHelper("say:" + std::string(scandeck::portprotocol::kRefusalPrefix) +
                "chan%1b[31mred%07 busy");
    useRealPortAccess();
    shownWindow();
    click("LoggingEn");
    switchOnAndPoll();
    ASSERT_TRUE(boxShown(1));
    const QString shown = "the port helper refused: chan\\x1b[31mred\\x07 busy";
    for (const QString& text : {boxes->errors.front(), groupToolTip(), logLines().value(0)}) {
        EXPECT_TRUE(text.contains(shown)) << text.toStdString();
        EXPECT_FALSE(text.contains(QChar(0x1B)));
        EXPECT_FALSE(text.contains(QChar(0x07)));
    }
}

TEST_F(PortAccessWindow, AHelperThatStopsServingIsToldOnceWithItsReason) {
    // A poll without Data is seven requests: the second poll finds the helper gone.
    placeHelper("stop-after:7:channel 0000:00:01.1/1 is driven by ata_piix");
    useRealPortAccess();
    shownWindow();
    click("LoggingEn");
    // The first poll takes the stub's count from 7 to 0 and is answered in full; the eighth
    // request makes it write the reason on standard error and exit. Only the first colon after the
    // count separates, so the colons in the channel name survive.
    switchOnAndPoll();
    EXPECT_EQ(control<QLineEdit>("WinState")->text(), "50");
    EXPECT_TRUE(groupToolTip().startsWith("Port access is on"));
    expire();
    ASSERT_TRUE(boxShown(1));
    const QString box = boxes->errors.front();
    EXPECT_TRUE(box.startsWith("Port access is off: the port helper stopped serving: channel "
                               "0000:00:01.1/1 is driven by ata_piix."))
        << box.toStdString();
    EXPECT_TRUE(box.contains("A driver may have taken the channel")) << box.toStdString();
    EXPECT_EQ(control<QLineEdit>("WinState")->text(), "00");
    expire();
    expire();
    settle();
    EXPECT_EQ(boxes->errors.size(), 1u);
    EXPECT_EQ(logLines().size(), 1) << "the reason, and no state change";
}

// Boxes that run an event loop of their own while they are open, as a modal box does, and
// note how deeply they were nested.
class ModalBoxes : public FakeMessageBoxes {
public:
    void showError(QWidget* parent, const QString& text) override {
        // The text is recorded on opening, so a waiting test sees the box while it is still open.
        FakeMessageBoxes::showError(parent, text);
        ++m_depth;
        deepest = std::max(deepest, m_depth);
        if (whileOpen) {
            // The hook is emptied before it runs, so a box opened from inside it can't start it
            // again.
            const auto run = std::exchange(whileOpen, nullptr);
            run();
        }
        // Events are handled during this wait; a box opened by one of them would raise the depth
        // to 2.
        QTest::qWait(150);
        --m_depth;
    }
    int deepest = 0;
    /// Runs once, inside the first box.
    std::function<void()> whileOpen;

private:
    int m_depth = 0;
};

TEST_F(PortAccessWindow, ABoxNeverOpensInsideAnotherWhileTheTimerTicks) {
    auto modal = std::make_shared<ModalBoxes>();
    services.messages = modal;
    placeHelper("no");
    useRealPortAccess();
    shownWindow();
    control<QLineEdit>("Edit2")->setText(QStringLiteral("1"));
    // Inside the first box the technician switches off and on: the helper refuses again.
    modal->whileOpen = [this] {
        control<QCheckBox>("MonOnOff")->setChecked(false);
        control<QCheckBox>("MonOnOff")->setChecked(true);
    };
    click("MonOnOff");
    // The window reports to `modal` here, so boxShown(), which watches `boxes`, would not see
    // these.
    ASSERT_TRUE(QTest::qWaitFor([&] { return modal->errors.size() >= 2; }, 3000));
    // This outlasts the 150 ms that a box stays open, so a third one waiting behind the second
    // would be counted.
    QTest::qWait(200);
    EXPECT_EQ(modal->errors.size(), 2u) << "one box for each switch-on";
    EXPECT_EQ(modal->deepest, 1) << "the second box waited for the first";
}

} // namespace
