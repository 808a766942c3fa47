// Choosing the channel: the context menu of the monitoring group, the choice kept in the
// settings (a folder of the test's own) and the command line's --channel, through the real
// window with a stand-in helper beside the editor.

#include "ChannelMenu.h"
#include "HelperBesideFixture.h"
#include "RecordOption.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSettings>

using scandeck::parseEditorOptions;
using scandeck::saveChannel;

namespace {

// Drives the menu as a user does, through events and triggered actions, and checks the result in
// three places: the arguments of the helper's runs, the kept setting and the entries of the menu
// opened next.
class ChannelMenuWindow : public HelperBesideFixture {
protected:
    /// Right-clicks `target` (the group or a control in it) and returns the menu that opens.
    QMenu* openMenu(QWidget* target = nullptr) {
        QWidget* at = target ? target : group();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4),
                                at->mapToGlobal(QPoint(4, 4)));
        // The event goes straight to the widget, without the mouse or the window system. Qt hands
        // a context menu event that a control ignores on to its parent, which is how a click on a
        // control can reach the group.
        QApplication::sendEvent(at, &event);
        QMenu* menu = control<QMenu>("ChannelMenu");
        // The wait runs the event loop for up to two seconds. If no menu is found, the check fails
        // without waiting and null is returned, so a test that goes on to use the menu should
        // check it first.
        EXPECT_TRUE(menu && QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
        return menu;
    }
    /// The entry for channel `id` ("" for the default), or none.
    static QAction* entry(QMenu* menu, const QString& id) {
        for (QAction* action : menu->actions()) {
            // An action without data gives an empty string here, the same as the ID of the default
            // channel. Leaving out separators and entries that cannot be checked keeps a plain
            // message line from being taken for the default entry.
            if (!action->isSeparator() && action->data().toString() == id &&
                action->isCheckable()) {
                return action;
            }
        }
        return nullptr;
    }
    static QString kept() {
        // A new QSettings object is used for each call. A missing value also reads as "", so an
        // empty result means either that nothing was kept or that the default was chosen.
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, "scandeck", "scandeck")
            .value("monitoring/channel")
            .toString();
    }
};

TEST_F(ChannelMenuWindow, TheMenuListsTheHelpersChannelsWithTheUnusableDisabled) {
    placeHelper("ok");
    useRealPortAccess();
    shownWindow();
    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    struct Expected {
        QString id;
        QString text;
        bool enabled;
    };
    // The default entry and the channels marked free can be chosen. Those that are driven, off or
    // unsupported stay in the menu, disabled, with the reason in their text and tooltip.
    const Expected expected[] = {
        {"", "Default channel (command block at 0x170)", true},
        {"0000:00:01.1/0", "0000:00:01.1/0   ports 0x1f0, 0x3f6   driven by ata_piix", false},
        {"0000:00:01.1/1", "0000:00:01.1/1   ports 0x170, 0x376   free", true},
        {"0000:03:00.0/0", "0000:03:00.0/0   ports 0xd000, 0xd102   free", true},
        {"0000:03:00.0/1",
         "0000:03:00.0/1   ports 0xd200, 0xd302   off: its I/O decoding is disabled", false},
        {"0000:00:1f.2/0",
         "0000:00:1f.2/0   no I/O ports   unsupported: AHCI controller: switch it to IDE mode in "
         "the firmware setup",
         false},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id.toStdString());
        QAction* action = entry(menu, e.id);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), e.text);
        EXPECT_EQ(action->isEnabled(), e.enabled);
        // Nothing has been chosen in this test, so the check mark belongs to the default entry,
        // whose ID is empty.
        EXPECT_EQ(action->isChecked(), e.id.isEmpty());
        if (!e.enabled) {
            EXPECT_TRUE(action->toolTip().startsWith("Cannot be watched: "))
                << action->toolTip().toStdString();
        }
    }
    EXPECT_EQ(helperRuns().filter("--list").size(), 1);
    menu->close();

    // A right click on a control of the group opens the same menu, listed anew.
    EXPECT_TRUE(openMenu(control<QCheckBox>("MonOnOff"))->isVisible());
    // The count rises from 1 to 2 because each opening runs the helper with --list again. A list
    // remembered from the first opening would leave it at 1 and could show states that are out of
    // date.
    EXPECT_EQ(helperRuns().filter("--list").size(), 2);
}

TEST_F(ChannelMenuWindow, AChoiceIsWatchedAtOnceKeptAndPassedAgainAtTheNextStart) {
    placeHelper("ok");
    useRealPortAccess();
    shownWindow();
    click("MonOnOff");
    expire();
    // Helper runs are counted through the whole test, across windows. Run 2 is the one after the
    // click; the choice below starts run 3, the second window run 4 and the return to the default
    // run 5. An empty result means that no --channel was passed.
    ASSERT_EQ(serveRun(2), "");
    entry(openMenu(), "0000:03:00.0/0")->trigger();
    EXPECT_EQ(kept(), "0000:03:00.0/0");
    EXPECT_EQ(serveRun(3), "--channel 0000:03:00.0/0") << "started anew on the choice";
    expire();
    EXPECT_EQ(groupToolTip(), "Port access is on: watching channel 0000:03:00.0/0.");
    EXPECT_TRUE(entry(openMenu(), "0000:03:00.0/0")->isChecked());

    // The first window goes before port access is set up again, so run 4 belongs to the second
    // window. Nobody chooses in that window before the run, so its channel has to come from the
    // settings.
    destroyWindow();
    useRealPortAccess();
    window();
    EXPECT_EQ(serveRun(4), "--channel 0000:03:00.0/0") << "the next start";

    // Going back to the default keeps an empty value and drops the --channel argument altogether,
    // instead of passing an empty ID.
    entry(openMenu(), "")->trigger();
    EXPECT_EQ(kept(), "");
    EXPECT_EQ(serveRun(5), "");
    EXPECT_TRUE(boxes->errors.empty());
}

TEST_F(ChannelMenuWindow, TheCommandLineChannelServesThisRunOnly) {
    placeHelper("ok");
    // The kept channel and the one on the command line differ on purpose, so that each check below
    // shows which of the two was used.
    ASSERT_TRUE(saveChannel("0000:03:00.0/0"));
    const auto options = parseEditorOptions({"scandeck", "--channel", "0000:00:01.1/1"});
    ASSERT_TRUE(options) << options.error();
    useRealPortAccess(*options);
    window();
    EXPECT_EQ(serveRun(1), "--channel 0000:00:01.1/1");
    // The command line's channel is not written to the settings: a later start without --channel
    // still finds the earlier choice.
    EXPECT_EQ(kept(), "0000:03:00.0/0");
    EXPECT_TRUE(entry(openMenu(), "0000:00:01.1/1")->isChecked());
}

TEST_F(ChannelMenuWindow, AKeptValueThatIsNoChannelIdNeverReachesTheHelper) {
    placeHelper("ok");
    int starts = 0;
    // In turn: a valid ID with a second argument behind it, a shell substitution, a bare option,
    // and a valid ID followed by a newline. The first and last show that the whole value must be
    // an ID, not just its beginning.
    for (const char* value : {"0000:00:01.1/1 --list", "$(reboot)", "-h", "0000:00:01.1/1\n"}) {
        SCOPED_TRACE(value);
        // The value is written directly, not through `saveChannel`. The temporary object is
        // destroyed at the end of the statement, which writes the value out before the window is
        // made.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "scandeck", "scandeck")
            .setValue("monitoring/channel", QString::fromLatin1(value));
        useRealPortAccess();
        window();
        // The count goes on over the rounds, as each one makes a window that starts the helper
        // once more. The empty result shows that the bad value is dropped and the default channel
        // served.
        EXPECT_EQ(serveRun(++starts), "");
        destroyWindow();
    }
}

TEST_F(ChannelMenuWindow, WithoutAListTheMenuSaysWhyAndKeepsTheChosenChannel) {
    // No helper is placed in this test, so starting it fails with the system's "No such file or
    // directory".
    const auto options = parseEditorOptions({"scandeck", "--channel", "0000:00:01.1/1"});
    ASSERT_TRUE(options);
    useRealPortAccess(*options);
    shownWindow();
    QMenu* menu = openMenu();
    const QString why = "Cannot list the channels: cannot start the port helper " + helperPath() +
                        ": No such file or directory";
    bool saidWhy = false;
    for (QAction* action : menu->actions()) {
        // The reason is shown as a disabled entry of the menu, so it can be read but not chosen.
        saidWhy = saidWhy || (action->text() == why && !action->isEnabled());
    }
    EXPECT_TRUE(saidWhy);
    QAction* chosen = entry(menu, "0000:00:01.1/1");
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(chosen->isChecked());
    // The chosen channel keeps a checked entry even without a list. Its ports and state are
    // unknown then, and the text says so instead.
    EXPECT_EQ(chosen->text(), "0000:00:01.1/1   not listed now");
}

/// The editor's own channels, whose choices are used but cannot be kept (a settings file that
/// cannot be written).
class ChannelsThatCannotKeep : public scandeck::PortChannels {
public:
    explicit ChannelsThatCannotKeep(std::shared_ptr<scandeck::PortChannels> real)
        : m_real(std::move(real)) {}
    scandeck::Result<std::vector<scandeck::ListedChannel>> listChannels() override {
        return m_real->listChannels();
    }
    std::string chosenChannel() const override { return m_real->chosenChannel(); }
    scandeck::Status chooseChannel(const std::string& id) override {
        // The real object takes the choice first, and a failure of its own is passed on unchanged.
        // After a success this still reports a failure, so the caller gets an error although
        // `chosenChannel()` already gives the new ID.
        if (scandeck::Status chosen = m_real->chooseChannel(id); !chosen) {
            return chosen;
        }
        return scandeck::failure("cannot keep the channel: No space left on device");
    }

private:
    // Shares ownership, so the real channels live on when the test puts this wrapper in their
    // place.
    std::shared_ptr<scandeck::PortChannels> m_real;
};

TEST_F(ChannelMenuWindow, AChoiceThatCannotBeKeptIsWatchedAndSaidInTheStandardBox) {
    placeHelper("ok");
    useRealPortAccess();
    // The argument is evaluated before the assignment, so the wrapper holds the real channels and
    // not itself. The swap comes before the window is made, so the window works with the wrapper
    // from its start.
    services.channels = std::make_shared<ChannelsThatCannotKeep>(services.channels);
    shownWindow();
    click("MonOnOff");
    expire();
    ASSERT_EQ(serveRun(2), "");
    entry(openMenu(), "0000:03:00.0/0")->trigger();
    EXPECT_EQ(serveRun(3), "--channel 0000:03:00.0/0") << "the choice is used all the same";
    ASSERT_EQ(boxes->errors.size(), 1u);
    // The failure's text has no full stop; the box adds it.
    EXPECT_EQ(boxes->errors.front(), "cannot keep the channel: No space left on device.");
}

TEST(EditorOptions, TheCommandLineIsValidated) {
    struct Case {
        QStringList arguments;
        std::string channel; // when valid
        std::string error;   // part of the failure, when not
    };
    // An empty `error` marks a valid command line, whose channel is then compared. In the case
    // with the escape character, the message must show it as the four visible characters \x1b, so
    // that a bad argument cannot control the terminal it is printed on.
    const Case cases[] = {
        {{"scandeck"}, "", ""},
        {{"scandeck", "--channel", "0000:00:01.1/0"}, "0000:00:01.1/0", ""},
        {{"scandeck", "--channel=0000:03:00.0/1"}, "0000:03:00.0/1", ""},
        {{"scandeck", "--channel", "0000:00:01.1/0\x1b[2J"},
         "",
         "--channel: \"0000:00:01.1/0\\x1b[2J\" is not a channel ID"},
        {{"scandeck", "--channel", "0x170"}, "", "is not a channel ID such as 0000:00:01.1/1"},
        {{"scandeck", "--channel"}, "", "Missing value after '--channel'"},
        {{"scandeck", "--channel", "0000:00:01.1/0", "--channel", "0000:00:01.1/1"},
         "",
         "--channel is given more than once"},
        {{"scandeck", "--chanel", "0000:00:01.1/0"}, "", "Unknown option 'chanel'"},
        {{"scandeck", "module.bin", "other.bin"}, "", "unexpected argument \"other.bin\""},
        // The application object's own options are its business.
        {{"scandeck", "-style", "fusion", "--channel", "0000:00:01.1/0", "-reverse"},
         "0000:00:01.1/0",
         ""},
        {{"scandeck", "--simulate", "/nonexistent/run.txt"},
         "",
         "--simulate: /nonexistent/run.txt: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const auto options = parseEditorOptions(c.arguments);
        if (c.error.empty()) {
            ASSERT_TRUE(options) << options.error();
            EXPECT_EQ(options->channel, c.channel);
            // Text in `printOnly` asks for printing instead of a window, as --help and --version
            // do below, so an ordinary command line must leave it empty.
            EXPECT_TRUE(options->printOnly.isEmpty());
        } else {
            ASSERT_FALSE(options);
            EXPECT_NE(options.error().find(c.error), std::string::npos) << options.error();
        }
    }
    const auto help = parseEditorOptions({"scandeck", "--help"});
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->printOnly.contains("--channel <ID>"));
    // A scenario file that does not exist fails in the table above. Next to --version it must not,
    // as the version has to be printed whatever else is given.
    const auto version = parseEditorOptions({"scandeck", "--version", "--simulate", "gone.txt"});
    ASSERT_TRUE(version) << "nothing else is looked at";
    EXPECT_TRUE(version->printOnly.startsWith("scandeck "));
}

} // namespace

// Every text that names a channel, for the default one and a listed one: the caption, the
// tooltip and the record's file name.
TEST(ChannelTexts, TheDefaultChannelIsNamedByItsCommandBlock) {
    const struct {
        std::string chosen;
        QString caption;
        QString watched;
        QString slug;
    } cases[] = {
        {"", QStringLiteral("default channel 0x170"),
         QStringLiteral("the default channel, command block at 0x170"),
         QStringLiteral("default-0x170")},
        {"0000:00:01.1/1", QStringLiteral("channel 0000:00:01.1/1"),
         QStringLiteral("channel 0000:00:01.1/1"), QStringLiteral("0000-00-01.1-1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(scandeck::channelCaptionName(c.chosen), c.caption);
        EXPECT_EQ(scandeck::watchedChannelText(c.chosen), c.watched);
        EXPECT_EQ(scandeck::recordChannelSlug(c.chosen, false), c.slug);
        // The simulated flag wins over the channel, so both cases give the same name. Without it,
        // the colons and the slash of an ID become dashes, which makes it fit for a file name.
        EXPECT_EQ(scandeck::recordChannelSlug(c.chosen, true), QStringLiteral("simulated"));
    }
}
