// `scandeck-tool channels` as a process, reading a made-up sysfs tree.

#include "FakeSysfsTree.h"
#include "ToolRun.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testing_sysfs::FakeSysfsTree;

using testing_tool::ToolRun;

// Runs `scandeck-tool channels` on the sysfs tree at `sysfsRoot`.
ToolRun runChannels(const std::string& sysfsRoot, const std::vector<std::string>& args) {
    const testing_files::TempFolder folder;
    // The subcommand comes first; whatever a test passes follows it unchanged.
    std::vector<std::string> command{"channels"};
    command.insert(command.end(), args.begin(), args.end());
    // The variable points the tool at the made-up tree, so the outcome does not depend on the
    // controllers of the machine running the tests.
    return testing_tool::runTool(folder, command, {{"SCANDECK_SYSFS_ROOT", sysfsRoot}});
}

// One tree with a driven two-channel controller, an AHCI controller and functions of other kinds.
// The last must leave no trace: the listings are compared whole, so a line for one of them would
// fail.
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
    // The fields are id, command port, control port, state and detail. The detail comes last
    // because it may hold spaces: a driver's name when driven, the reason when unsupported.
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
    // Ports are hexadecimal strings as in the plain list, while the channel number is a JSON
    // number.
    EXPECT_EQ(run.out,
              "[{\"id\":\"0000:00:01.1/0\",\"pciAddress\":\"0000:00:01.1\",\"number\":0,"
              "\"command\":\"0x1f0\",\"control\":\"0x3f6\",\"state\":\"driven\","
              "\"detail\":\"ata_piix\"},"
              "{\"id\":\"0000:00:01.1/1\",\"pciAddress\":\"0000:00:01.1\",\"number\":1,"
              "\"command\":\"0x170\",\"control\":\"0x376\",\"state\":\"driven\","
              "\"detail\":\"ata_piix\"},"
              "{\"id\":\"0000:00:1f.2/0\",\"pciAddress\":\"0000:00:1f.2\",\"number\":0,"
              "\"command\":\"0x0\",\"control\":\"0x0\",\"state\":\"unsupported\","
              "\"detail\":\"AHCI controller (class 0x010601) has no I/O-port task file: switch "
              "it to IDE mode in the firmware setup\"}]\n");
}

TEST_F(ChannelsTool, FailsWithTheReasonWhenSysfsCannotBeRead) {
    // One field where three are expected makes the first line unreadable. That fails the whole
    // run: the AHCI controller is still intact, yet nothing about it reaches standard output.
    m_tree.overwrite("0000:00:01.1", "resource", "0x1f0\n");
    const ToolRun run = runChannels(m_tree.root(), {});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "scandeck-tool: channels: cannot understand " + m_tree.root() +
                           "/bus/pci/devices/0000:00:01.1/resource: line 1 is not \"start end "
                           "flags\" in hexadecimal\n");

    const ToolRun missing = runChannels(m_tree.root() + "/gone", {"--json"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos) << missing.err;
}

TEST(ChannelsToolArguments, SaysSoWhenThereIsNoControllerAndRefusesFilesAndOptions) {
    const FakeSysfsTree empty;
    const ToolRun none = runChannels(empty.root(), {});
    // Finding nothing counts as success; the note goes to standard error, so standard output stays
    // empty.
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "scandeck-tool: channels: no IDE, SATA or RAID controller found\n");

    // A stray word and an option with a value are refused with the same exit code as unreadable
    // sysfs.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"extra"}, {"--family", "dsp"}}) {
        const ToolRun bad = runChannels(empty.root(), args);
        EXPECT_EQ(bad.exitCode, 2) << args.front();
        EXPECT_EQ(bad.out, "") << args.front();
    }
}

} // namespace
