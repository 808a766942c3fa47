// Several editors on one PC, one channel each: each records its own channel's polls, a channel
// is watched by one window only, and a crashed editor leaves its channel free. The windows are
// real, with their own port access to a stand-in helper beside the editor that answers with
// another status on each channel.

#include "ChannelLock.h"
#include "ChannelMenu.h"
#include "HelperBesideFixture.h"
#include "PollLines.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using scandeck::parseEditorOptions;
using scandeck::TZarevoZodeWork;

namespace {

// The caption with no channel named in it; where a window is expected to name its channel, the
// tests append a dash and that name.
const QString kFixedCaption = QStringLiteral("Editing Selfscan's script for Maxtor");

/// Records the editors it is asked to start.
class FakeEditorStarter : public scandeck::EditorStarter {
public:
    // Starts no process. The whole argument list is kept, so a test can compare it with the
    // command line that a new window should get.
    scandeck::Status startEditor(const QStringList& arguments) override {
        started.push_back(arguments);
        return {};
    }
    std::vector<QStringList> started;
};

// Puts a helper script beside the editor whose answer depends on the channel, opens several real
// windows inside this one process, and reads back the records they wrote. GoogleTest makes the
// fixture anew for each test, so the records folder starts out empty.
class SeveralWindows : public HelperBesideFixture {
protected:
    void SetUp() override {
        HelperBesideFixture::SetUp();
        ASSERT_TRUE(m_records.isValid());
        // Status 50 on the first legacy channel, D0 on the second, 51 on every other.
        QFile helper(helperPath());
        ASSERT_TRUE(helper.open(QIODevice::WriteOnly));
        // The script first appends its arguments to the runs file, one line per start, and then
        // chooses the status by the first pattern that matches them: arguments containing 01.1/1
        // give d0, and arguments matching neither pattern give 51. With exec the stub takes the
        // shell's place, so the process the editor started is the stub itself, with the same
        // streams and process number.
        helper.write(("#!/bin/sh\necho \"$*\" >> '" + runsPath().toStdString() +
                      "'\ncase \"$*\" in\n*01.1/0*) status=50 ;;\n*01.1/1*) status=d0 ;;\n"
                      "*) status=51 ;;\nesac\nexec " PORT_HELPER_STUB
                      " ok 1234 1 2 3 4 5 6 $status \"$@\"\n")
                         .c_str());
        // Closing flushes the buffered text, and it has to come before the first start: Linux
        // refuses to execute a file that is still open for writing.
        helper.close();
        helper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // One window together with the fakes that belong to it alone, so that a test can tell which
    // window showed a message or started an editor. The sound, the file chooser and the clock come
    // from the fixture and are shared between windows.
    struct Editor {
        std::unique_ptr<TZarevoZodeWork> window;
        std::shared_ptr<FakeMessageBoxes> boxes = std::make_shared<FakeMessageBoxes>();
        std::shared_ptr<FakeEditorStarter> starter = std::make_shared<FakeEditorStarter>();

        template <class T> T* control(const char* name) {
            // Searches children at any depth by type and object name. The check is an EXPECT
            // because GoogleTest's ASSERT macros cannot be used in a function that returns a
            // value.
            T* found = window->findChild<T*>(QString::fromLatin1(name));
            EXPECT_NE(found, nullptr) << "no control " << name;
            return found;
        }
        void click(const char* name) {
            // A real mouse click toggles the box and runs the handlers a user would run, so a
            // second click on the same box switches it off again.
            QTest::mouseClick(control<QCheckBox>(name), Qt::LeftButton);
        }
        // Fires the timer's signal by name, which runs the connected handler at once in this
        // thread. The test waits for no interval, and the timer need not be running; whether it is
        // running has to be checked separately.
        void poll() { QMetaObject::invokeMethod(control<QTimer>("Timer1"), "timeout"); }
        void lookAtOtherWindows() {
            QMetaObject::invokeMethod(control<QTimer>("ChannelCaptionTimer"), "timeout");
        }
        bool monitoring() { return control<QCheckBox>("MonOnOff")->isChecked(); }
        // Empty parts are skipped, so an empty log gives an empty list and not a list holding one
        // empty string.
        QStringList logLines() {
            return control<QPlainTextEdit>("ListLog")->toPlainText().split(QLatin1Char('\n'),
                                                                           Qt::SkipEmptyParts);
        }
    };

    /// An editor as it starts with the command line `arguments` (after the program's name),
    /// its record's folder being this test's.
    Editor editor(QStringList arguments) {
        // The parser expects the program's name as the first element, as in a real argument list.
        arguments.prepend(QStringLiteral("scandeck"));
        const auto options = parseEditorOptions(arguments);
        EXPECT_TRUE(options.ok()) << (options ? std::string() : options.error());
        // The default services bring the real port access, which finds the script in this folder.
        // The assignments below replace just the parts that would reach the user or the desktop;
        // the port stays real.
        scandeck::WindowServices real = scandeck::makeDefaultServices(exeDir(), *options);
        Editor made;
        real.sound = sound;
        real.files = files;
        real.clock = clock;
        real.messages = made.boxes;
        real.starter = made.starter;
        // The fakes must be in place before this line: a window can report a watched channel while
        // it is still starting, and that message has to land in the fake boxes.
        made.window = std::make_unique<TZarevoZodeWork>(real);
        made.window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(made.window.get()));
        settle();
        return made;
    }

    // Ends in a slash, so a file name can be appended directly.
    QString records() const { return m_records.path() + QLatin1Char('/'); }
    QStringList recordFiles() const {
        return QDir(m_records.path()).entryList(QDir::Files, QDir::Name);
    }
    static QString contentOf(const QString& file) {
        QFile in(file);
        // A file that cannot be opened reads as empty text, which then fails the caller's
        // comparison.
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
    }
    /// The Status of each poll line of the record `file`.
    QStringList statusesIn(const QString& file) const {
        QStringList statuses;
        auto polls = scandeck::parsePollLines(contentOf(records() + file).toStdString());
        EXPECT_TRUE(polls.ok()) << polls.error();
        for (const scandeck::PolledLine& line : polls.value()) {
            // Register 7 holds the status. QString::number writes hexadecimal in lower case, so
            // the tests expect "d0" here, although the window and the record's text show "D0".
            statuses << QString::number(line.registers[7], 16);
        }
        return statuses;
    }
    /// The folder of the channel locks, as the editors find it.
    static std::string lockFolder() {
        // The folder is asked for in the same way as the editors ask, so a lock the test takes or
        // lists there is one that the windows see too.
        const auto folder = scandeck::channelLockFolder();
        EXPECT_TRUE(folder.ok());
        return folder.ok() ? folder.value() : std::string();
    }

private:
    // Deletes the folder and the records in it when the fixture is destroyed.
    QTemporaryDir m_records;
};

TEST_F(SeveralWindows, TwoEditorsOnTwoChannelsEachRecordTheirOwnPolls) {
    Editor first = editor({"--channel", "0000:00:01.1/0", "--record", records()});
    Editor second = editor({"--channel", "0000:00:01.1/1", "--record", records()});
    // The first window goes on monitoring while the second one polls. If the two shared a helper
    // or a record, a foreign status or a wrong number of lines would show up below.
    for (Editor* e : {&first, &second}) {
        e->click("MonOnOff");
        for (int i = 0; i < 3; ++i) {
            e->poll();
        }
    }
    settle();
    // The streamed message is evaluated only when the expectation fails, so front() is reached
    // only with at least one error in the list.
    EXPECT_TRUE(first.boxes->errors.empty()) << first.boxes->errors.front().toStdString();
    EXPECT_TRUE(second.boxes->errors.empty()) << second.boxes->errors.front().toStdString();

    const QStringList made = recordFiles();
    ASSERT_EQ(made.size(), 2) << made.join(QLatin1Char(' ')).toStdString();
    // yyyy-MM-dd_HH-mm-ss_ and the channel, with no character that FAT refuses.
    const QRegularExpression dated(
        QStringLiteral(R"(^\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_0000-00-01\.1-[01]\.txt$)"));
    for (const QString& file : made) {
        EXPECT_TRUE(dated.match(file).hasMatch()) << file.toStdString();
    }
    // In the file name the colons and the slash of the channel have become dashes: 0000:00:01.1/0
    // gives 0000-00-01.1-0. The dot in the filter keeps it from matching the date. value(0) yields
    // an empty name if nothing matches, so the checks below fail without an index error.
    const QString firstFile = made.filter(QStringLiteral("01.1-0")).value(0);
    const QString secondFile = made.filter(QStringLiteral("01.1-1")).value(0);
    EXPECT_TRUE(contentOf(records() + firstFile)
                    .startsWith(QStringLiteral("# ScanDeck record: channel 0000:00:01.1/0,")));
    EXPECT_TRUE(contentOf(records() + secondFile)
                    .startsWith(QStringLiteral("# ScanDeck record: channel 0000:00:01.1/1,")));
    // Three polls give three lines, and the status shows which channel they came from: 50 is the
    // script's answer for 01.1/0 and d0 its answer for 01.1/1.
    EXPECT_EQ(statusesIn(firstFile), QStringList({"50", "50", "50"}));
    EXPECT_EQ(statusesIn(secondFile), QStringList({"d0", "d0", "d0"}));

    EXPECT_EQ(first.window->windowTitle(), kFixedCaption + " \u2014 channel 0000:00:01.1/0");
    EXPECT_EQ(second.window->windowTitle(), kFixedCaption + " \u2014 channel 0000:00:01.1/1");
}

TEST_F(SeveralWindows, ASecondEditorOnAWatchedChannelIsRefusedAndSaysByWhichWindow) {
    Editor first = editor({"--channel", "default", "--record", records()});
    first.click("MonOnOff");
    first.poll();
    // The number of helper starts before the second window exists; the refused window must not
    // raise it.
    const int serving = static_cast<int>(serveRuns().size());

    Editor second = editor({"--channel", "default", "--record", records()});
    const std::vector<scandeck::ChannelWatcher> watched = scandeck::watchedChannels(lockFolder());
    // One entry although two windows are open: the refused window leaves none of its own.
    ASSERT_EQ(watched.size(), 1u);
    const QString byFirst = QString::fromStdString(scandeck::watcherText(watched[0]));
    // Both windows live in this process, so the number named is the test's own. It also means that
    // the lock has to keep out a second holder within the same process, not just another process.
    EXPECT_TRUE(byFirst.contains(QStringLiteral("(process %1)").arg(::getpid())));
    ASSERT_EQ(second.boxes->errors.size(), 1u) << "told once, when it starts";
    EXPECT_EQ(second.boxes->errors[0],
              "The default channel 0x170 is watched already, by " + byFirst +
                  ".\n\nMonitoring stays off in this window: watch the drive in that window, or "
                  "choose another channel here.");

    // Logging goes on before monitoring is tried, so that the refusal is written to the log as
    // well as shown in a box.
    second.click("LoggingEn");
    second.click("MonOnOff");
    settle();
    EXPECT_FALSE(second.monitoring()) << "monitoring stays off";
    ASSERT_EQ(second.boxes->errors.size(), 2u) << "told again at each try";
    // Takes the second log line and cuts off the time: section() splits at " - " and keeps
    // everything from field 1 on, so "13:05:09 - text" gives "text".
    EXPECT_EQ(second.logLines().value(1).section(QStringLiteral(" - "), 1),
              "The default channel 0x170 is watched by " + byFirst + "; monitoring stays off");
    EXPECT_FALSE(second.control<QTimer>("Timer1")->isActive()) << "no polls";
    EXPECT_EQ(serveRuns().size(), serving) << "no helper for the refused window";
    // The one file is the first window's record.
    EXPECT_EQ(recordFiles().size(), 1) << "nothing recorded for the refused window";

    // The first window closes: its channel is free for the second at once.
    first.window->close();
    // The same window tries for the channel again on this click; it needs no restart and no new
    // choice of channel.
    second.click("MonOnOff");
    second.poll();
    settle();
    EXPECT_TRUE(second.monitoring());
    // 51 is the script's answer when the arguments name neither legacy channel, so this value
    // shows that the second window now has a working helper of its own.
    EXPECT_EQ(second.control<QLineEdit>("WinState")->text(), "51");
    EXPECT_EQ(second.boxes->errors.size(), 2u);
}

// A child process takes the lock and is killed while holding it. The pipe tells the test when the
// lock is held, since without it a window could be opened before the child got that far.
TEST_F(SeveralWindows, ACrashedEditorsChannelCanBeWatchedAgainAtOnce) {
    // Found before the fork, so that the child needs no GoogleTest check of its own.
    const std::string folder = lockFolder();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t crashing = ::fork();
    if (crashing == 0) {
        auto taken = scandeck::ChannelLock::take(folder, "0000:00:01.1/1");
        // Taking can succeed as a call and still yield no lock, so both are tested before the
        // child reports 'y'.
        const char answer = taken && taken.value().lock ? 'y' : 'n';
        if (::write(ready[1], &answer, 1) != 1) {
            std::_Exit(1);
        }
        ::pause();
        // The child leaves through _Exit, which runs no exit handlers and flushes no buffers;
        // those are copies of the test program's and must not take effect twice. Until it is
        // killed, pause() keeps the child alive with its lock.
        std::_Exit(0);
    }
    char answer = 0;
    // Blocks until the child has written its answer.
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');
    ::close(ready[0]);
    ::close(ready[1]);

    {
        // This window is refused and is destroyed at the end of the block, so the child remains
        // the sole holder when it is killed. The message has to name the child's process number,
        // not this one's.
        Editor refused = editor({"--channel", "0000:00:01.1/1"});
        ASSERT_EQ(refused.boxes->errors.size(), 1u);
        EXPECT_TRUE(
            refused.boxes->errors[0].contains(QStringLiteral("(process %1)").arg(crashing)));
    }
    // SIGKILL cannot be caught, so no code of the child runs to release the lock; the channel has
    // to come free through the process's end alone.
    ASSERT_EQ(::kill(crashing, SIGKILL), 0);
    int status = 0;
    // kill() returns before the child is necessarily gone. Waiting here makes sure that it has
    // ended and its descriptors are closed before the next window tries the channel.
    ASSERT_EQ(::waitpid(crashing, &status, 0), crashing);

    Editor again = editor({"--channel", "0000:00:01.1/1"});
    again.click("MonOnOff");
    again.poll();
    settle();
    EXPECT_TRUE(again.boxes->errors.empty()) << again.boxes->errors.front().toStdString();
    EXPECT_TRUE(again.monitoring());
    // D0 is the script's answer for 01.1/1, so the new window is really polling the channel that
    // the killed process held.
    EXPECT_EQ(again.control<QLineEdit>("WinState")->text(), "D0");
}

// Follows one window on the default channel while a second window comes and goes. The channel's
// name appears in the caption and in the log's placeholder while there are two, and the caption
// drops it again afterwards.
TEST_F(SeveralWindows, ALoneEditorOnTheDefaultChannelKeepsItsCaption) {
    Editor lone = editor({"--channel", "default"});
    EXPECT_EQ(lone.window->windowTitle(), kFixedCaption);
    EXPECT_TRUE(lone.control<QPlainTextEdit>("ListLog")->placeholderText().isEmpty());
    {
        Editor other = editor({"--channel", "0000:03:00.0/0"});
        // Fires the caption timer by hand so that the window notices the other one now, without
        // waiting for the interval.
        lone.lookAtOtherWindows();
        EXPECT_EQ(lone.window->windowTitle(), kFixedCaption + " \u2014 default channel 0x170");
        EXPECT_EQ(lone.control<QPlainTextEdit>("ListLog")->placeholderText(),
                  "Watching default channel 0x170");
        // Each log names its channel before its first line while several run.
        lone.click("LoggingEn");
        lone.window->AddToLog(QStringLiteral("Reading script from file -> m.bin"));
        lone.window->AddToLog(QStringLiteral("Writing script to file -> m.bin"));
        // Two calls give three lines: the channel line goes in once, before the first entry, and
        // is not repeated for the second. The times are equal because the fixture's clock stands
        // still.
        EXPECT_EQ(lone.logLines(), QStringList({"13:05:09 - Watching default channel 0x170",
                                                "13:05:09 - Reading script from file -> m.bin",
                                                "13:05:09 - Writing script to file -> m.bin"}));
        other.window->close();
    }
    lone.lookAtOtherWindows();
    EXPECT_EQ(lone.window->windowTitle(), kFixedCaption);
}

class SeveralWindowsMenu : public SeveralWindows {
protected:
    // Sends the context menu event to the group box and waits until the menu is visible.
    // sendEvent() returns only after the handler has finished, so this relies on the menu being
    // opened without waiting for a choice.
    static QMenu* openMenu(Editor& e) {
        QWidget* group = e.control<QGroupBox>("GroupBox7");
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4),
                                group->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(group, &event);
        QMenu* menu = e.control<QMenu>("ChannelMenu");
        EXPECT_TRUE(menu && QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
        return menu;
    }
    /// The entry of `menu` (not of its submenus) for channel `id`.
    static QAction* entry(QMenu* menu, const QString& id) {
        for (QAction* action : menu->actions()) {
            // The default channel's id is the empty string, and an action without data gives an
            // empty string too. Separators and submenus are therefore passed over, or a search for
            // the default channel could return one of them.
            if (!action->isSeparator() && !action->menu() && action->data().toString() == id) {
                return action;
            }
        }
        return nullptr;
    }
};

TEST_F(SeveralWindowsMenu, WatchInANewWindowStartsTheEditorOnThatChannel) {
    Editor first = editor({"--channel", "default", "--record", records()});
    Editor second = editor({"--channel", "0000:03:00.0/0"});
    QMenu* menu = openMenu(first);
    QMenu* newWindow = menu->findChild<QMenu*>(QStringLiteral("WatchInNewWindow"));
    ASSERT_NE(newWindow, nullptr);
    EXPECT_EQ(newWindow->title(), "Watch in a new window");
    struct Case {
        QString id;
        bool enabled;
        const char* why;
    };
    // While both windows are open no row is enabled, each for the reason beside it. The default
    // channel appears twice, under the empty id and under 0000:00:01.1/1, and both entries must be
    // closed to a new window.
    const Case cases[] = {
        {"", false, "watched in this window"},
        {"0000:00:01.1/0", false, "driven"},
        {"0000:00:01.1/1", false, "the channel at 0x170: the default, watched in this window"},
        {"0000:03:00.0/0", false, "watched in the other window"},
        {"0000:03:00.0/1", false, "off"},
    };
    for (const Case& c : cases) {
        QAction* action = entry(newWindow, c.id);
        ASSERT_NE(action, nullptr) << c.why;
        EXPECT_EQ(action->isEnabled(), c.enabled) << c.why;
    }
    EXPECT_TRUE(entry(menu, "0000:03:00.0/0")->text().endsWith("   watched in another window"));
    menu->close();

    // From the other window the default channel is watched by the first under both its names.
    QMenu* otherMenu = openMenu(second);
    QMenu* otherNew = otherMenu->findChild<QMenu*>(QStringLiteral("WatchInNewWindow"));
    for (const QString& id : {QString(), QStringLiteral("0000:00:01.1/1")}) {
        EXPECT_FALSE(entry(otherNew, id)->isEnabled()) << id.toStdString();
        EXPECT_TRUE(entry(otherMenu, id)->text().endsWith("   watched in another window"))
            << id.toStdString();
    }
    otherMenu->close();

    // Once the other window is closed its channel can be watched in a new one.
    second.window->close();
    // The menu is opened again because the pointers from the first opening show the state before
    // the other window closed.
    menu = openMenu(first);
    newWindow = menu->findChild<QMenu*>(QStringLiteral("WatchInNewWindow"));
    // QAction ignores trigger() while it is disabled, so an entry that had not become free would
    // leave the starter's list empty and fail the next check.
    entry(newWindow, "0000:03:00.0/0")->trigger();
    menu->close();
    ASSERT_EQ(first.starter->started.size(), 1u);
    // The new editor is given the chosen channel and the first window's records folder, so both
    // record side by side.
    EXPECT_EQ(first.starter->started[0],
              QStringList({"--channel", "0000:03:00.0/0", "--record", records()}));
    EXPECT_TRUE(first.window->findChild<QMenu*>(QStringLiteral("ChannelMenu"))
                    ->findChildren<QMenu*>(QStringLiteral("WatchInNewWindow"))
                    .size() == 1)
        << "the submenu is made anew, not added again";
}

TEST_F(SeveralWindowsMenu, SwitchingTheChannelWhileMonitoringIsNotedInTheRecordAndTheLog) {
    Editor e = editor({"--channel", "0000:00:01.1/0", "--record", records()});
    // This window never switches monitoring on, yet its channel counts as watched: an open window
    // holds its channel from the start.
    Editor other = editor({"--channel", "0000:03:00.0/0"});
    e.click("LoggingEn");
    e.click("MonOnOff");
    e.poll();

    // A channel that the other window watches stays with it.
    entry(openMenu(e), "0000:03:00.0/0")->trigger();
    ASSERT_EQ(e.boxes->errors.size(), 1u);
    EXPECT_TRUE(e.boxes->errors[0].startsWith("The channel 0000:03:00.0/0 is watched already"));
    EXPECT_EQ(e.window->windowTitle(), kFixedCaption + " \u2014 channel 0000:00:01.1/0");

    // Monitoring is not clicked again: it carries on over the switch, and the next poll already
    // reads the new channel.
    entry(openMenu(e), "0000:00:01.1/1")->trigger();
    e.poll();
    EXPECT_EQ(e.window->windowTitle(), kFixedCaption + " \u2014 channel 0000:00:01.1/1");
    EXPECT_TRUE(e.logLines().contains("13:05:09 - Now watching channel 0000:00:01.1/1"))
        << e.logLines().join('\n').toStdString();

    const QStringList made = recordFiles();
    // The record goes on in the same file after the switch, so its name and heading keep the first
    // channel and a note marks where the second begins.
    ASSERT_EQ(made.size(), 1);
    const QStringList lines = contentOf(records() + made[0]).split('\n', Qt::SkipEmptyParts);
    // The five lines are the heading, the note that monitoring began, the poll with 50, the note
    // of the switch and the poll with D0.
    ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[1].startsWith("# ") &&
                lines[1].endsWith(" Monitoring switched on by the user"));
    EXPECT_TRUE(lines[2].contains(" 50 ")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith("# ") &&
                lines[3].endsWith(" Now watching channel 0000:00:01.1/1"))
        << lines[3].toStdString();
    EXPECT_TRUE(lines[4].contains(" D0 ")) << lines[4].toStdString();
    // The parser passes over the lines that start with #, so five lines yield two polls.
    EXPECT_EQ(statusesIn(made[0]), QStringList({"50", "d0"}));
}

} // namespace

namespace {

// How another window is started: the channel by name or as the default, the records' folder,
// and a place given by whoever starts it.
TEST(SeveralWindowsCommandLine, NamesTheChannelTheRecordsFolderAndThePlace) {
    const QTemporaryDir folder;
    struct Case {
        QStringList arguments;
        bool defaultChannel;
        bool recordFolder;
        bool placed;
    };
    // A records path counts as a folder if it ends in a slash or names an existing folder; run.txt
    // does not exist in the new temporary folder, so that row is taken as a file. Either spelling
    // of a geometry option marks the window as placed.
    const Case cases[] = {
        {{"--channel", "default"}, true, false, false},
        {{"--channel", "0000:00:01.1/0"}, false, false, false},
        {{"--record", folder.path() + "/"}, false, true, false},
        {{"--record", folder.path()}, false, true, false},
        {{"--record", folder.path() + "/run.txt"}, false, false, false},
        {{"-geometry", "+664+204"}, false, false, true},
        {{"-qwindowgeometry", "+24+204"}, false, false, true},
    };
    for (const Case& c : cases) {
        const auto options = parseEditorOptions(QStringList{"scandeck"} + c.arguments);
        ASSERT_TRUE(options.ok()) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(options->defaultChannel, c.defaultChannel) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(options->recordFolder, c.recordFolder) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(options->placed, c.placed) << c.arguments.join(' ').toStdString();
        if (c.recordFolder) {
            // Both spellings of the folder come out with one slash at the end, so a file name can
            // be appended directly.
            EXPECT_EQ(options->record, folder.path() + "/");
        }
    }
    EXPECT_FALSE(parseEditorOptions({"scandeck", "--channel", "default", "--simulate",
                                     QStringLiteral(SCANDECK_EXAMPLE_SCENARIO)})
                     .ok())
        << "the simulated drive is on no channel, not even the default one";
}

} // namespace
