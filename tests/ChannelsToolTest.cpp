// `scandeck-tool channels` as a process, reading a made-up sysfs tree.

#include "ChannelLock.h"
#include "FakeSysfsTree.h"
#include "ToolRun.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using testing_sysfs::FakeSysfsTree;

using testing_tool::ToolRun;

// Runs `scandeck-tool channels` on the sysfs tree at `sysfsRoot`, for a user whose runtime
// folder is `runtime` (by default an empty one).
ToolRun runChannels(const std::string& sysfsRoot, const std::vector<std::string>& args,
                    const std::string& runtime = {}) {
    // Serves as the tool's working folder and, when no `runtime` is given, as its runtime folder
    // too. Editor windows open on the machine that runs the tests therefore cannot add "watched
    // by" lines to the output.
    const testing_files::TempFolder folder;
    std::vector<std::string> command{"channels"};
    command.insert(command.end(), args.begin(), args.end());
    return testing_tool::runTool(
        folder, command,
        {{"SCANDECK_SYSFS_ROOT", sysfsRoot},
         {"XDG_RUNTIME_DIR", runtime.empty() ? folder.path().string() : runtime}});
}

// The tree holds a controller with two channels bound to a driver, an AHCI controller, and further
// functions that must give no line at all, as the exact outputs below show.
class ChannelsTool : public ::testing::Test {
protected:
    ChannelsTool() {
        m_tree.add(testing_sysfs::legacyPiix("ata_piix"));
        m_tree.add(testing_sysfs::q35Ahci());
        for (const auto& function : testing_sysfs::otherFunctions()) {
            m_tree.add(function);
        }
    }
    FakeSysfsTree m_tree;
};

TEST_F(ChannelsTool, PrintsOneListLinePerChannel) {
    const ToolRun run = runChannels(m_tree.root(), {});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // A line gives the ID, the command port, the control port, the state and then its detail. The
    // AHCI controller has no ports to show, so it gets one line with both as 0x0 and the reason as
    // its detail.
    EXPECT_EQ(run.out, "0000:00:01.1/0 0x1f0 0x3f6 driven ata_piix\n"
                       "0000:00:01.1/1 0x170 0x376 driven ata_piix\n"
                       "0000:00:1f.2/0 0x0 0x0 unsupported AHCI controller (class 0x010601) has "
                       "no I/O-port task file: switch it to IDE mode in the firmware setup\n");
    EXPECT_EQ(run.err, "");
}

// A driver's name comes from sysfs: the line escapes it as the helper's --list does.
TEST(ChannelsToolText, EscapesWhatSysfsSaysAsTheHelpersListDoes) {
    FakeSysfsTree tree;
    tree.add(testing_sysfs::legacyPiix("evil\x1b[2J\xE2\x80\xAE"));
    const ToolRun run = runChannels(tree.root(), {});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "0000:00:01.1/0 0x1f0 0x3f6 driven evil\\x1b[2J\\u202e\n"
                       "0000:00:01.1/1 0x170 0x376 driven evil\\x1b[2J\\u202e\n");
}

TEST_F(ChannelsTool, PrintsJson) {
    const ToolRun run = runChannels(m_tree.root(), {"--json"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The ports are strings in hexadecimal, while `number` is a plain number. `watchedBy` is there
    // even when nobody watches, as null, so a reader finds the same fields in each entry.
    EXPECT_EQ(run.out,
              "[{\"id\":\"0000:00:01.1/0\",\"pciAddress\":\"0000:00:01.1\",\"number\":0,"
              "\"command\":\"0x1f0\",\"control\":\"0x3f6\",\"state\":\"driven\","
              "\"detail\":\"ata_piix\",\"watchedBy\":null},"
              "{\"id\":\"0000:00:01.1/1\",\"pciAddress\":\"0000:00:01.1\",\"number\":1,"
              "\"command\":\"0x170\",\"control\":\"0x376\",\"state\":\"driven\","
              "\"detail\":\"ata_piix\",\"watchedBy\":null},"
              "{\"id\":\"0000:00:1f.2/0\",\"pciAddress\":\"0000:00:1f.2\",\"number\":0,"
              "\"command\":\"0x0\",\"control\":\"0x0\",\"state\":\"unsupported\","
              "\"detail\":\"AHCI controller (class 0x010601) has no I/O-port task file: switch "
              "it to IDE mode in the firmware setup\",\"watchedBy\":null}]\n");
}

// The windows that watch channels hold their locks in the user's runtime folder.
TEST(ChannelsToolWatched, NamesTheWindowThatWatchesEachChannel) {
    FakeSysfsTree tree;
    // With no driver bound, both channels are listed as free, and no detail follows the state.
    tree.add(testing_sysfs::legacyPiix(""));
    const testing_files::TempFolder runtime;
    const std::string locks = (runtime.path() / "scandeck").string();
    // The tool looks for locks in the folder "scandeck" of the runtime folder and refuses one that
    // others may write in, hence the mode 0700. It has to exist before the first lock is taken.
    ASSERT_EQ(::mkdir(locks.c_str(), 0700), 0);
    struct Case {
        const char* what;
        std::string key;
        std::string expected;
    };
    // The W stands for the text of the window, filled in below. A lock on "default" names no PCI
    // address: the tool shows it under the channel whose command block is at 0x170, here
    // 0000:00:01.1/1.
    const std::vector<Case> cases = {
        {"by its ID", "0000:00:01.1/0",
         "0000:00:01.1/0 0x1f0 0x3f6 free\n  watched by W\n0000:00:01.1/1 0x170 0x376 free\n"},
        {"as the default channel", "default",
         "0000:00:01.1/0 0x1f0 0x3f6 free\n0000:00:01.1/1 0x170 0x376 free\n"
         "  watched by W as the default channel\n"},
    };
    for (const Case& c : cases) {
        // The test process itself holds the lock, and the tool sees it from another process.
        // `attempt` lives to the end of the round, through both runs, and is let go before the
        // next case, so exactly one watcher is found each time.
        auto attempt = scandeck::ChannelLock::take(locks, c.key);
        ASSERT_TRUE(attempt && attempt->lock) << c.what;
        const std::vector<scandeck::ChannelWatcher> held = scandeck::watchedChannels(locks);
        ASSERT_EQ(held.size(), 1u);
        const std::string window = scandeck::watcherText(held[0]);
        ToolRun run = runChannels(tree.root(), {}, runtime.path().string());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::string expected = c.expected;
        // The window's text contains the time the lock was taken and the process number, so it can
        // be filled in only now.
        expected.replace(expected.find('W'), 1, window);
        EXPECT_EQ(run.out, expected) << c.what;

        run = runChannels(tree.root(), {"--json"}, runtime.path().string());
        // The comparison stops after the process number, since what follows it is not the same
        // from run to run.
        EXPECT_NE(run.out.find(",\"watchedBy\":{\"pid\":" + std::to_string(::getpid())),
                  std::string::npos)
            << run.out;
    }
    EXPECT_EQ(runChannels(tree.root(), {}, runtime.path().string()).out,
              "0000:00:01.1/0 0x1f0 0x3f6 free\n0000:00:01.1/1 0x170 0x376 free\n")
        << "a lock let go watches nothing";
}

TEST_F(ChannelsTool, FailsWithTheReasonWhenSysfsCannotBeRead) {
    // The line has one number where three are expected. One unreadable controller fails the whole
    // command: standard output stays empty although the AHCI controller could still be listed, so
    // a partial list is not mistaken for a full one.
    m_tree.overwrite("0000:00:01.1", "resource", "0x1f0\n");
    const ToolRun run = runChannels(m_tree.root(), {});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "scandeck-tool: channels: cannot understand " + m_tree.root() +
                           "/bus/pci/devices/0000:00:01.1/resource: line 1 is not \"start end "
                           "flags\" in hexadecimal\n");

    const ToolRun missing = runChannels(m_tree.root() + "/gone", {"--json"});
    EXPECT_EQ(missing.exitCode, 2);
    // Even with --json nothing is printed, not an empty array, so a failure cannot be read as "no
    // channels".
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos) << missing.err;
}

TEST(ChannelsToolArguments, SaysSoWhenThereIsNoControllerAndRefusesFilesAndOptions) {
    const FakeSysfsTree empty;
    const ToolRun none = runChannels(empty.root(), {});
    // Finding no controller is a success with an empty list. The remark goes to standard error,
    // which leaves standard output free for the list itself.
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "scandeck-tool: channels: no IDE, SATA or RAID controller found\n");

    // A stray file name and an option that this command does not take both end with code 2, the
    // same as a failed read, and print no list.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"extra"}, {"--family", "dsp"}}) {
        const ToolRun bad = runChannels(empty.root(), args);
        EXPECT_EQ(bad.exitCode, 2) << args.front();
        EXPECT_EQ(bad.out, "") << args.front();
    }
}

} // namespace
