// Keeping a run through the real window on the fake port: the Log page saved as a file, every
// poll recorded with --record, and a record replayed by the simulated drive.

#include "EditorOptions.h"
#include "PollLines.h"
#include "PollRecordWriter.h"
#include "RecordOption.h"
#include "SmallPort.h"
#include "WindowFixture.h"
#include "WordText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <vector>

using scandeck::parseEditorOptions;
using scandeck::recordFor;

namespace {

using scandeck::RegisterRow;

// Drives the real main window against a fake port: tests set the port's registers, fire the poll
// timer by hand, and compare the window's fields, its log and the files it writes with what was
// set. Before the window is first used, a test fills `services` with the port, the record writer
// and the folders, because the window is built from them. A record is made through the real
// command-line parsing and read back with the real parser, so text and values are both checked.
// Files go to a temporary folder that the fixture owns.
class RecordWindow : public WindowFixture {
protected:
    void SetUp() override {
        // The base fixture is set up first. A fatal failure here makes GoogleTest skip the test's
        // body, so no test runs without its folder.
        WindowFixture::SetUp();
        ASSERT_TRUE(m_files.isValid());
    }

    void click(const char* name) { QTest::mouseClick(control<QCheckBox>(name), Qt::LeftButton); }
    // Emits the timer's signal instead of waiting out the interval. Window and test share a
    // thread, so a poll connected directly to the signal is finished when this returns, and its
    // results can be checked on the next line.
    void expire() { QMetaObject::invokeMethod(control<QTimer>("Timer1"), "timeout"); }
    QPlainTextEdit* log() { return control<QPlainTextEdit>("ListLog"); }
    QAction* saveLogAs() { return control<QAction>("SaveLogAs"); }

    /// A file name in a temporary folder of the test.
    QString path(const QString& name) const { return m_files.filePath(name); }
    // A file that cannot be opened gives a marker text, so a missing file is not mistaken for an
    // empty one and shows up as such in a failure message.
    static QByteArray contentOf(const QString& file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(no file)");
    }

    /// The record that the editor's command line asks for with `--record file`.
    static std::shared_ptr<scandeck::PollRecordWriter> recordOption(const QString& file) {
        // The list imitates a whole command line, so it begins with the program's name.
        const auto options =
            parseEditorOptions({QStringLiteral("scandeck"), QStringLiteral("--record"), file});
        EXPECT_TRUE(options.ok()) << (options ? std::string() : options.error());
        // A refused command line is reported by the check above and gives a null writer, so the
        // caller goes on without a record instead of reading options that are not there.
        return options ? recordFor(*options, QStringLiteral("default-0x170")) : nullptr;
    }

    /// Sets the fake drive's registers for the next poll.
    void setRegisters(const RegisterRow& registers) {
        // A row is indexed by register offset: 0 is Data, 1 Error, 2 SecCount, 7 Status. A record
        // line has the opposite order, with Status first and Data last.
        for (std::uint16_t offset = 0; offset < 8; ++offset) {
            port->setRegister(offset, registers[offset]);
        }
    }

    /// The poll lines of a record file.
    static std::vector<scandeck::PolledLine> pollsIn(const QString& file) {
        const QByteArray text = contentOf(file);
        auto polls = scandeck::parsePollLines(text.toStdString());
        EXPECT_TRUE(polls.ok()) << polls.error();
        // After a parse error the list is empty, so a test that compares the number of polls fails
        // there too instead of using a missing value.
        return polls.ok() ? std::move(polls).value() : std::vector<scandeck::PolledLine>{};
    }

    /// The menu that opens on a context-menu event of `reason` in the log.
    QMenu* openLogMenu(QContextMenuEvent::Reason reason) {
        // Qt delivers a mouse's context-menu event to the viewport of a scroll area, but the
        // keyboard's to the widget that has the focus, which is the text box itself.
        QWidget* target = reason == QContextMenuEvent::Mouse ? log()->viewport() : log();
        QContextMenuEvent event(reason, QPoint(20, 20), target->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(target, &event);
        // The event is handled before `sendEvent` returns, so the menu is already the active
        // popup. The result is null if no popup is open or the popup is not a menu.
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    /// A drive run: ready, steps 0 to 2 with a busy poll, ready; other registers vary.
    static std::vector<RegisterRow> aRun() {
        // Most registers get a value derived from the poll's index, so swapped registers or a
        // shifted poll show up in a comparison. Poll 3, for example, has Status 90, SecCount 5A,
        // Error 04, CylHigh 3 * 17 = 51 = 33 hex, CylLow FF - 3 = FC and Data BE03.
        std::vector<RegisterRow> polls;
        // The pairs go beyond a plain run: two have the busy bit 0x80 set (0x90 and 0xD0), one has
        // the error bit (0x51), and one is all zeros although the port is open, which must still
        // be recorded as a poll.
        const std::vector<std::pair<std::uint16_t, std::uint16_t>> statusAndStep = {
            {0x50, 0}, {0x10, 0}, {0x10, 0}, {0x90, 0x5A}, {0x10, 1},
            {0x10, 2}, {0xD0, 0}, {0x51, 0}, {0x00, 0},    {0x50, 0}};
        for (std::size_t i = 0; i < statusAndStep.size(); ++i) {
            RegisterRow row{};
            row[7] = statusAndStep[i].first;
            row[2] = statusAndStep[i].second;
            row[6] = 0xA0;
            row[5] = static_cast<std::uint16_t>(i * 17 & 0xFF);
            row[4] = static_cast<std::uint16_t>(0xFF - i);
            row[3] = static_cast<std::uint16_t>(i);
            row[1] = i == 3 ? 0x04 : 0;
            row[0] = static_cast<std::uint16_t>(0xBE00 + i);
            polls.push_back(row);
        }
        return polls;
    }

private:
    // Each test has a fixture object of its own, so names such as run.txt do not collide between
    // tests. The folder and its contents are removed with the object.
    QTemporaryDir m_files;
};

TEST_F(RecordWindow, SaveLogAsIsInTheLogsOwnMenuEveryTimeItOpens) {
    shownWindow();
    control<QTabWidget>("PageControl1")->setCurrentIndex(1);
    // A QPointer becomes null when its object is deleted, which is how this test sees whether the
    // action or a menu is still alive.
    QPointer<QAction> action = saveLogAs();
    ASSERT_TRUE(action);
    // The window has to be the action's parent: each menu only borrows it, and a menu that owned
    // it would take it along when deleted.
    EXPECT_EQ(action->parent(), &window());
    EXPECT_EQ(action->text(), QStringLiteral("Save log as\u2026"));

    QPointer<QMenu> previous;
    for (const auto reason :
         {QContextMenuEvent::Mouse, QContextMenuEvent::Keyboard, QContextMenuEvent::Mouse}) {
        QPointer<QMenu> menu = openLogMenu(reason);
        ASSERT_TRUE(menu) << "no menu for reason " << reason;
        EXPECT_NE(menu, previous) << "a menu is made for each opening";
        // An object given to `deleteLater` lives until its posted event is delivered. Sending that
        // event type explicitly makes the deletion happen here, so the check below does not depend
        // on when the event loop gets to it. In the first round there is no previous menu and the
        // check holds trivially.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(previous) << "the last menu goes when the next opens";
        const QList<QAction*> actions = menu->actions();
        // Exactly one entry: an action added again at each opening to a menu that was kept would
        // be counted more than once.
        EXPECT_EQ(std::count(actions.begin(), actions.end(), action.data()), 1);
        EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("select-all")))
            << "the text box's own entries stay";
        EXPECT_EQ(actions.back(), action.data());
        menu->close();
        QTest::qWait(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(action) << "the action outlives the menu";
        previous = menu;
    }
}

TEST_F(RecordWindow, SaveLogAsWritesExactlyTheLogPagesText) {
    appendRows(3);
    // Row 1 gets a description that mixes Cyrillic with a Latin umlaut. No common one-byte code
    // page such as Windows-1251 or Latin-1 holds both, so a log saved in a local encoding would
    // not match the UTF-8 expected below.
    table().setSubText(1, scandeck::ScriptRow::kDescription,
                       "\xD0\xA7\xD1\x82\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5 \xC3\xBC");
    shownWindow();
    click("LoggingEn");
    click("CurTest");
    files->openAnswer = path(QStringLiteral("\u041C\u043E\u0434\u0443\u043B\u044C.bin"));
    control<QAction>("Fromfile1")->trigger(); // no such file: a line, then an error box
    click("MonOnOff");
    for (const auto& [status, step] : std::vector<std::pair<std::uint8_t, std::uint8_t>>{
             {0x50, 0}, {0x10, 0}, {0x10, 1}, {0x50, 0}}) {
        // Status and SecCount together stand for the drive's state: the second register carries
        // the step, so the third poll's step 1 selects table row 1, whose description must appear
        // in the log.
        port->setRegister(7, status);
        port->setRegister(2, step);
        clock->time = clock->time.addSecs(1);
        expire();
    }
    const QStringList lines = log()->toPlainText().split(QLatin1Char('\n'));
    // The size is asserted before `lines[3]` is read, because a shorter list would make that index
    // invalid.
    ASSERT_EQ(lines.size(), 6) << log()->toPlainText().toStdString();
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(
        "Test 01 (ID = 00F5, \u0427\u0442\u0435\u043D\u0438\u0435 \u00FC) running.")));

    const QString saved = path(QStringLiteral("run log.txt"));
    files->saveAnswer = saved;
    saveLogAs()->trigger();
    EXPECT_TRUE(boxes->errors.size() == 1) << "only the failed read";
    // `toPlainText` puts line feeds between lines but none after the last, while the file must end
    // with one. The expected bytes are therefore the joined lines plus one line feed.
    EXPECT_EQ(contentOf(saved), (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    ASSERT_EQ(files->saveRequests.size(), 1u);
    EXPECT_EQ(files->saveRequests[0].filter, QStringLiteral("Text files (*.txt);;All files (*)"));
    EXPECT_EQ(files->saveRequests[0].defaultSuffix, QStringLiteral("txt"));
    // The first save starts in the home folder, even though a module file in another folder was
    // named just before.
    EXPECT_EQ(files->saveRequests[0].folder, QDir::homePath());

    // Saved again after more lines: the file is replaced, the dialog opens where it went.
    expire();
    port->setRegister(7, 0x10);
    expire();
    saveLogAs()->trigger();
    EXPECT_EQ(contentOf(saved), (log()->toPlainText() + QLatin1Char('\n')).toUtf8());
    EXPECT_EQ(files->saveRequests.at(1).folder, QFileInfo(saved).absolutePath());

    files->saveAnswer.clear();
    // The earlier file is removed first; otherwise its presence would say nothing about whether
    // the cancelled dialog led to a write.
    QFile::remove(saved);
    saveLogAs()->trigger();
    EXPECT_FALSE(QFile::exists(saved)) << "cancelled";
}

// A kiosk session hands the editor its files folder and a line that says where files go: the
// line is the Log page's first even with logging off, and both save dialogs start in the folder.
TEST_F(RecordWindow, TheFilesFolderAndNoteOfTheCommandLineAreWhereSavingStarts) {
    const QString folder = path(QStringLiteral("stick"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString note = QStringLiteral("Files go to the stick: on Windows, the drive SCANDECK.");
    const auto options = parseEditorOptions({QStringLiteral("scandeck"), QStringLiteral("--files"),
                                             folder, QStringLiteral("--note"), note});
    ASSERT_TRUE(options.ok()) << options.error();
    // These have to be set before the first `control` call below, which is this test's first use
    // of the window.
    services.filesFolder = options->filesFolder;
    services.note = options->note;
    // Installed, as on the kiosk: the program's folder is not where modules go.
    services.executableDir = path(QStringLiteral("no such folder/"));
    ASSERT_FALSE(control<QCheckBox>("LoggingEn")->isChecked());
    const QStringList lines = log()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 1) << log()->toPlainText().toStdString();
    EXPECT_TRUE(lines[0].endsWith(note)) << lines[0].toStdString();

    // Both dialogs are cancelled, but the fake chooser still keeps each request, and the folder in
    // the request is what is checked.
    files->saveAnswer.clear();
    saveLogAs()->trigger();
    appendRows(1);
    table().setSelectedIndex(0);
    control<QAction>("Tofile1")->trigger();
    ASSERT_EQ(files->saveRequests.size(), 2u);
    EXPECT_EQ(files->saveRequests[0].folder, folder);
    EXPECT_EQ(files->saveRequests[1].folder, folder);

    // An empty folder name and a note with a line break are refused at parsing. The note is shown
    // as a single log line, which a break would split.
    for (const QStringList& bad :
         {QStringList{QStringLiteral("--files"), QString()},
          QStringList{QStringLiteral("--note"), QStringLiteral("two\nlines")}}) {
        EXPECT_FALSE(parseEditorOptions(QStringList{QStringLiteral("scandeck")} + bad).ok())
            << bad.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(RecordWindow, AFailedSaveOfTheLogNamesTheFileAndLeavesWhatWasThere) {
    shownWindow();
    click("LoggingEn");
    window().AddToLog(QStringLiteral("a line"));
    // A folder with the chosen name makes the write fail whatever rights the user has; a
    // write-protected folder would not stop a test run as root.
    const QString folder = path(QStringLiteral("taken.txt"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inside")));
    files->saveAnswer = folder;
    saveLogAs()->trigger();
    ASSERT_EQ(boxes->errors.size(), 1u);
    EXPECT_EQ(boxes->errors[0],
              QStringLiteral("Cannot write the file %1: Is a directory.").arg(folder));
    EXPECT_TRUE(QDir(folder + QStringLiteral("/inside")).exists());
    // Hidden files are counted as well, since a temporary file may have a name that starts with a
    // dot.
    EXPECT_EQ(QDir(path({})).entryList(QDir::Files | QDir::Hidden).size(), 0)
        << "no temporary file left behind";
}

TEST_F(RecordWindow, RecordWritesOneLinePerPollWithRisingTimes) {
    const QString record = path(QStringLiteral("run.txt"));
    services.record = recordOption(record);
    shownWindow();
    click("MonOnOff");
    const std::vector<RegisterRow> polls = aRun();
    for (std::size_t i = 0; i < polls.size(); ++i) {
        // Data is read only while CheckData is on. Polls 0 to 4 therefore expect Data 0000
        // although the port holds BE00 to BE04, and poll 5 is the first to expect its own value,
        // BE05.
        if (i == 5) {
            click("CheckData");
        }
        if (i == 7) {
            click("MonOnOff"); // off and on again: the record goes on in the same file
            click("MonOnOff");
        }
        setRegisters(polls[i]);
        expire();
        QTest::qWait(2); // so that the next poll has a later time to the millisecond
    }

    const QByteArray text = contentOf(record);
    ASSERT_TRUE(text.startsWith("# ScanDeck record: channel 0x170, interval 1000 ms; time Status "
                                "Head CylHigh CylLow SecNum SecCount Error Data\n"))
        << text.toStdString();
    QStringList notes;
    for (const QString& line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        // The year's first digits tell the dated notes from the heading, which begins with "#
        // ScanDeck". Split at spaces, a note has "#" as field 0 and its date and time in one piece
        // as field 1, so the words start at field 2.
        if (line.startsWith(QLatin1String("# 20"))) {
            notes.push_back(line.section(QLatin1Char(' '), 2));
        }
    }
    EXPECT_EQ(notes, (QStringList{"Monitoring switched on by the user",
                                  "Monitoring switched off by the user",
                                  "Monitoring switched on by the user"}))
        << "besides the first line, a comment line at each switch";
    const std::vector<scandeck::PolledLine> lines = pollsIn(record);
    // Equal sizes are needed before the loop indexes both lists with the same `i`.
    ASSERT_EQ(lines.size(), polls.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE("poll " + std::to_string(i));
        RegisterRow expected = polls[i];
        if (i < 5) {
            expected[0] = 0; // Data was not read
        }
        EXPECT_EQ(lines[i].registers, expected);
        ASSERT_TRUE(lines[i].time.has_value());
        if (i > 0) {
            EXPECT_GT(lines[i].time->epochMs, lines[i - 1].time->epochMs);
        }
    }
    // The record's times are compared with the system clock, not with the fixture's own clock: the
    // last poll may not lie in the future, and the first must be less than a minute old.
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    EXPECT_LE(lines.back().time->epochMs, now);
    EXPECT_GT(lines.front().time->epochMs, now - 60000) << "the polls' own times";
}

// Edit switches monitoring off as designed; the record says so, and so does the report.
TEST_F(RecordWindow, TheRecordNotesEverySwitchOfMonitoringWithWhoAndTheReportShowsTheGaps) {
    const QString record = path(QStringLiteral("run.txt"));
    services.record = recordOption(record);
    appendRows(2);
    shownWindow();
    const auto pollAs = [this](std::uint8_t status, std::uint8_t step) {
        port->setRegister(7, status);
        port->setRegister(2, step);
        expire();
        QTest::qWait(2);
    };
    click("MonOnOff");
    pollAs(0x50, 0);
    pollAs(0x10, 0);
    table().setSelectedIndex(1);
    // The closing has to be queued before the action is triggered: the editor is modal, so
    // `trigger` does not return until it is closed. The zero timer fires inside the dialog's own
    // event loop, where the dialog is the active modal widget.
    QTimer::singleShot(0, [] {
        if (QWidget* editor = QApplication::activeModalWidget()) {
            editor->close();
        }
    });
    control<QAction>("Edit1")->trigger(); // the parameter editor opens, and is cancelled
    ASSERT_FALSE(control<QCheckBox>("MonOnOff")->isChecked());
    // Lets some milliseconds pass so that the gap has a length when monitoring is switched on
    // again.
    QTest::qWait(2);
    click("MonOnOff");
    pollAs(0x10, 1);
    pollAs(0x50, 0);
    click("MonOnOff");

    QStringList notes;
    for (const QString& line : QString::fromUtf8(contentOf(record)).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("# 20"))) {
            notes.push_back(line.section(QLatin1Char(' '), 2));
        }
    }
    EXPECT_EQ(
        notes,
        (QStringList{"Monitoring switched on by the user", "Monitoring switched off by Edit",
                     "Monitoring switched on by the user", "Monitoring switched off by the user"}));

    QProcess report;
    report.start(QStringLiteral(SCANDECK_TOOL_PATH), {QStringLiteral("report"), record});
    ASSERT_TRUE(report.waitForFinished(10000));
    EXPECT_EQ(report.exitCode(), 0);
    const QString text = QString::fromUtf8(report.readAllStandardOutput());
    // Two gaps are expected. The first has a start, an end, a length in brackets and both causes;
    // the second is open, because the record ends with monitoring off. The pattern leaves the
    // times free, as they differ from run to run.
    const QRegularExpression gaps(QStringLiteral(
        "\nMonitoring switched off:\n"
        "  [-0-9]+ [:.0-9]+ to [-0-9]+ [:.0-9]+ \\([:.0-9]+\\), off by Edit, on by the user\n"
        "  [-0-9]+ [:.0-9]+, off by the user, not on again in the record\n"));
    EXPECT_TRUE(gaps.match(text).hasMatch()) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n  Ended ready with no error\n")))
        << "the self-scan goes on over the Edit";
}

TEST_F(RecordWindow, WhileAccessIsOffTheRecordSaysWhyOnceInsteadOfZeros) {
    const QString record = path(QStringLiteral("run.txt"));
    services.record = recordOption(record);
    shownWindow();
    click("MonOnOff");
    port->setRegister(7, 0x50);
    expire();
    port->endAccess("the port helper stopped: channel 0000:00:01.1/1 is driven by ata_piix");
    // Three polls fall due after access has ended, yet the record may gain just one line from
    // them. Repeating the reason, or writing zeros, would change the count below.
    expire();
    expire();
    expire();

    const QList<QByteArray> lines = contentOf(record).split('\n');
    // The five pieces are the heading, the switch note, one poll, the access note and the empty
    // piece after the final line feed.
    ASSERT_EQ(lines.size(), 5) << contentOf(record).toStdString(); // the last one is empty
    EXPECT_TRUE(lines[0].startsWith("# ScanDeck record: channel 0x170, interval 1000 ms"));
    EXPECT_TRUE(lines[1].endsWith(" Monitoring switched on by the user"));
    EXPECT_TRUE(lines[2].endsWith(" 50 00 00 00 00 00 00 0000")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith("# 20")) << lines[3].toStdString();
    EXPECT_TRUE(lines[3].endsWith(" Port access is off: the port helper stopped: channel "
                                  "0000:00:01.1/1 is driven by ata_piix"))
        << lines[3].toStdString();
    EXPECT_EQ(pollsIn(record).size(), 1U) << "no poll of zeros is recorded as the drive's";
}

// The event loop ends only after the window has closed; a poll due in between would read the
// closed port's zeros, and the record would keep them as the drive's.
TEST_F(RecordWindow, NoPollFollowsTheClosingOfTheWindow) {
    const QString record = path(QStringLiteral("run.txt"));
    services.record = recordOption(record);
    shownWindow();
    // This test lets the timer run by itself, as it is about polls nobody asks for. With 10 in
    // this field, several would fall due in the 100 ms waited after closing.
    control<QLineEdit>("Edit2")->setText(QStringLiteral("10"));
    port->setRegister(7, 0x50);
    click("MonOnOff");
    ASSERT_TRUE(QTest::qWaitFor([&record] {
        // Line feeds minus comment marks gives the number of complete poll lines: the heading, the
        // switch note and two polls make 4 - 2 = 2.
        const QByteArray text = contentOf(record);
        return text.count('\n') - text.count("# ") >= 2; // two polls besides the comment lines
    }));
    QTest::mouseClick(control<QPushButton>("ExitBut"), Qt::LeftButton);
    // Both counts are taken right after the click, before the wait below gives a leftover timer
    // its chance. The port's reads are counted too, because a poll could read the port without
    // reaching the record.
    const std::size_t polledWhileOpen = pollsIn(record).size();
    const std::size_t readsWhileOpen = port->byteReads().size();
    QTest::qWait(100);

    EXPECT_EQ(port->byteReads().size(), readsWhileOpen) << "the closed port is not read";
    const std::vector<scandeck::PolledLine> polls = pollsIn(record);
    EXPECT_EQ(polls.size(), polledWhileOpen);
    for (const scandeck::PolledLine& poll : polls) {
        EXPECT_EQ(poll.registers[7], 0x50U) << "a poll of zeros recorded as the drive's";
    }
}

TEST_F(RecordWindow, ARecordThatCannotBeWrittenIsSaidOnceAndMonitoringGoesOn) {
    // The folder "gone" is never created, so the file cannot be opened, and the last check makes
    // sure that nothing was created later either.
    const QString record = path(QStringLiteral("gone/run.txt"));
    services.record = recordOption(record);
    shownWindow();
    click("LoggingEn");
    click("MonOnOff");
    // Three polls follow the failure, but only one box and one log line may report it. The status
    // field must still follow the drive at each poll.
    for (const std::uint8_t status : std::vector<std::uint8_t>{0x50, 0x10, 0x51}) {
        port->setRegister(7, status);
        expire();
        EXPECT_EQ(control<QLineEdit>("WinState")->text(),
                  QString::fromStdString(scandeck::byteToText(status)));
    }
    const QString message =
        QStringLiteral("Cannot write the record %1: No such file or directory; monitoring goes on "
                       "without it")
            .arg(record);
    EXPECT_EQ(boxes->errors, std::vector<QString>{message + QLatin1Char('.')});
    const QStringList lines = log()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4) << log()->toPlainText().toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" - ") + message));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" - Selfscan running!")));
    // The status text names the bits that are set: 51 hex is 40 + 10 + 01, which gives DRDY, DSC
    // and ERR.
    EXPECT_TRUE(lines[3].endsWith(
        QStringLiteral(" - Self-scan ended with Status 51 (DRDY DSC ERR) and Error 00")));
    EXPECT_FALSE(QFile::exists(record));
}

TEST_F(RecordWindow, ARecordReplaysThroughTheSimulatedDriveToTheSameStatusBytes) {
    const QString record = path(QStringLiteral("run.txt"));
    services.record = recordOption(record);
    shownWindow();
    // Data has to be read in both runs; otherwise its column would be zero in both records and the
    // comparison would prove nothing about it.
    click("CheckData");
    click("MonOnOff");
    const std::vector<RegisterRow> polls = aRun();
    for (const RegisterRow& registers : polls) {
        setRegisters(registers);
        expire();
    }
    // The first window has to be gone before `services` gets another port and record, so that the
    // next `shownWindow` builds a window with the new ones.
    destroyWindow();

    // The editor watches `scandeck-tool simulate --scenario` playing the record, and records
    // what it sees in a second record.
    const QString replayed = path(QStringLiteral("replayed.txt"));
    services.port = std::make_shared<scandeck::TSmallPort>(std::vector<std::string>{
        SCANDECK_TOOL_PATH, "simulate", "--scenario", QFile::encodeName(record).toStdString()});
    services.record = recordOption(replayed);
    shownWindow();
    click("CheckData");
    click("MonOnOff");
    std::vector<QString> states;
    for (std::size_t i = 0; i < polls.size(); ++i) {
        // One timer tick is one poll and takes one step of the scenario, so the loop runs exactly
        // as often as the first record has polls.
        expire();
        states.push_back(control<QLineEdit>("WinState")->text());
    }
    std::vector<QString> recorded;
    recorded.reserve(polls.size());
    for (const RegisterRow& registers : polls) {
        // A row holds 16-bit values because Data needs them; Status fits a byte, so the cast loses
        // nothing.
        recorded.push_back(
            QString::fromStdString(scandeck::byteToText(static_cast<std::uint8_t>(registers[7]))));
    }
    EXPECT_EQ(states, recorded);
    const std::vector<scandeck::PolledLine> first = pollsIn(record);
    const std::vector<scandeck::PolledLine> second = pollsIn(replayed);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Whole rows are compared, Data included. Times are left out, since the replay records its
        // own.
        EXPECT_EQ(first[i].registers, second[i].registers) << "poll " << i;
    }
    EXPECT_TRUE(boxes->errors.empty());
}

} // namespace
