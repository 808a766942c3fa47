// Channel discovery and the free-channel check against made-up sysfs trees, with failures
// injected through the sysfs seam and, for the descriptor limit, through the real kernel.

#include "ChannelDiscovery.h"

#include "FakeSysfsTree.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using scandeck::AtaChannel;
using scandeck::ChannelState;
using scandeck::SysfsAccess;
using scandeck::SysfsTree;
using testing_sysfs::FakeSysfsTree;
using testing_sysfs::PciFunction;

// Flattens a discovery into the text a TreeCase expects. A failed discovery becomes a single
// "failure: ..." line, so it shows up as a readable mismatch in the comparison instead of needing
// a check of its own.
std::vector<std::string> listLines(const SysfsAccess& sysfs) {
    const auto channels = scandeck::discoverChannels(sysfs);
    if (!channels) {
        return {"failure: " + channels.error()};
    }
    std::vector<std::string> lines;
    for (const AtaChannel& channel : *channels) {
        lines.push_back(scandeck::channelListLine(channel));
    }
    return lines;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// One made-up machine: the functions, modules and platform devices that fill a fresh tree, and the
// list lines expected from it, in order.
struct TreeCase {
    const char* name;
    std::vector<PciFunction> functions;
    std::vector<std::string> modules;
    std::vector<std::string> platformDevices;
    std::vector<std::string> lines;
};

// The two channels of the legacy PIIX function, both held by `driver`.
std::vector<std::string> legacyDrivenBy(const std::string& driver) {
    return {"0000:00:01.1/0 0x1f0 0x3f6 driven " + driver,
            "0000:00:01.1/1 0x170 0x376 driven " + driver};
}

TEST(ChannelDiscovery, ListsTheChannelsOfEachKindOfController) {
    using namespace testing_sysfs;
    // In the PCI command register bit 0 enables I/O decoding and bit 2 bus mastering. 0x0004
    // leaves bit 0 clear, so both channels must be listed as off, still with their port numbers.
    PciFunction decodingOff = legacyPiix();
    decodingOff.command = 0x0004; // bus master only
    // Only the BARs of channel 1 are emptied. Channel 0 must stay free, which shows that one
    // unusable channel does not spoil the other channel of the same function.
    PciFunction secondaryUnassigned = intelNative();
    secondaryUnassigned.bars[2] = {};
    secondaryUnassigned.bars[3] = {};
    // The control port sits at offset 2 of its BAR. With BAR 1 cut to 0xaf00-0xaf01, port 0xaf02
    // is one past the end, so channel 0 must be refused and channel 1 left as it was.
    PciFunction controlOutsideItsBar = intelNative();
    controlOutsideItsBar.bars[1] = {0xaf00, 0xaf01, kIoBarFlags};
    // The range keeps the eight addresses of a command block, so its size looks right; it is the
    // memory flag that must make BAR 0 unusable.
    PciFunction memoryTaskFile = intelNative();
    memoryTaskFile.bars[0] = {0xfebf0000, 0xfebf0007, kMemoryBarFlags};
    // By its class alone this would be an ordinary two-channel IDE controller. The expected lines
    // are those of the plain VT6421, three channels with the control port at offset 10 of the same
    // BAR, so the layout must not be chosen by class.
    PciFunction vt6421AsIde = vt6421();
    vt6421AsIde.classCode = 0x010185;
    // The expected line gives the RAID class as the reason and does not mention ahci: a function
    // without a usable task file is unsupported before the question of a driver comes up.
    PciFunction raidMode = intelNative("ahci");
    raidMode.classCode = 0x010400;
    const std::string ahciReason = "unsupported AHCI controller (class 0x010601) has no I/O-port "
                                   "task file: switch it to IDE mode in the firmware setup";

    const std::vector<TreeCase> cases = {
        {"legacy PIIX, no driver",
         {legacyPiix()},
         {},
         {},
         {"0000:00:01.1/0 0x1f0 0x3f6 free", "0000:00:01.1/1 0x170 0x376 free"}},
        {"legacy PIIX among other functions",
         [] {
             // The expected lines equal those of the PIIX alone, so the other functions must add
             // neither a line nor a failure.
             auto all = otherFunctions();
             all.push_back(legacyPiix());
             return all;
         }(),
         {},
         {},
         {"0000:00:01.1/0 0x1f0 0x3f6 free", "0000:00:01.1/1 0x170 0x376 free"}},
        {"legacy PIIX driven by ata_piix",
         {legacyPiix("ata_piix")},
         {},
         {},
         {"0000:00:01.1/0 0x1f0 0x3f6 driven ata_piix",
          "0000:00:01.1/1 0x170 0x376 driven ata_piix"}},
        {"legacy PIIX with I/O decoding off",
         {decodingOff},
         {},
         {},
         {"0000:00:01.1/0 0x1f0 0x3f6 off I/O decoding is disabled",
          "0000:00:01.1/1 0x170 0x376 off I/O decoding is disabled"}},
        {"Intel in native mode",
         {intelNative()},
         {},
         {},
         {"0000:00:1f.2/0 0xb000 0xaf02 free", "0000:00:1f.2/1 0xae00 0xad02 free"}},
        {"Intel native, secondary BARs unassigned",
         {secondaryUnassigned},
         {},
         {},
         {"0000:00:1f.2/0 0xb000 0xaf02 free",
          "0000:00:1f.2/1 0x0 0x0 unsupported BAR 2 holds no I/O ports"}},
        {"control port outside its BAR",
         {controlOutsideItsBar},
         {},
         {},
         {"0000:00:1f.2/0 0x0 0x0 unsupported control port 0xaf02 lies outside BAR 1 "
          "(0xaf00-0xaf01)",
          "0000:00:1f.2/1 0xae00 0xad02 free"}},
        {"command block in memory space",
         {memoryTaskFile},
         {},
         {},
         {"0000:00:1f.2/0 0x0 0x0 unsupported BAR 0 holds no I/O ports",
          "0000:00:1f.2/1 0xae00 0xad02 free"}},
        {"JMicron JMB363: AHCI function and PATA function",
         {jmicronAhci(), jmicronPata("pata_jmicron")},
         {},
         {},
         {"0000:03:00.0/0 0x0 0x0 " + ahciReason,
          "0000:03:00.1/0 0xec00 0xe882 driven pata_jmicron",
          "0000:03:00.1/1 0xe800 0xe482 driven pata_jmicron"}},
        {"SiI 3112 as a RAID controller",
         {sil3112(0x010400)},
         {},
         {},
         {"0000:05:01.0/0 0x9000 0x9402 free", "0000:05:01.0/1 0x9800 0x9c02 free"}},
        {"SiI 3112 as other storage, driven by sata_sil",
         {sil3112(0x018000, "sata_sil")},
         {},
         {},
         {"0000:05:01.0/0 0x9000 0x9402 driven sata_sil",
          "0000:05:01.0/1 0x9800 0x9c02 driven sata_sil"}},
        {"Promise PDC20269 as other storage, driven by pata_pdc2027x",
         {pdc20269("pata_pdc2027x")},
         {},
         {},
         {"0000:05:02.0/0 0xd800 0xd402 driven pata_pdc2027x",
          "0000:05:02.0/1 0xd000 0xcc02 driven pata_pdc2027x"}},
        {"VT6421",
         {vt6421()},
         {},
         {},
         {"0000:01:0a.0/0 0x9400 0x940a free", "0000:01:0a.0/1 0x9800 0x980a free",
          "0000:01:0a.0/2 0x9c00 0x9c0a free"}},
        {"VT6421 switched to the IDE class keeps its layout",
         {vt6421AsIde},
         {},
         {},
         {"0000:01:0a.0/0 0x9400 0x940a free", "0000:01:0a.0/1 0x9800 0x980a free",
          "0000:01:0a.0/2 0x9c00 0x9c0a free"}},
        {"q35 AHCI", {q35Ahci()}, {}, {}, {"0000:00:1f.2/0 0x0 0x0 " + ahciReason}},
        {"Intel in RAID mode",
         {raidMode},
         {},
         {},
         {"0000:00:1f.2/0 0x0 0x0 unsupported RAID controller (class 0x010400) has no I/O-port "
          "task file that can be read: switch it to IDE mode in the firmware setup"}},
        {"pata_legacy loaded: the legacy channels are taken, native ones are not",
         {legacyPiix(), intelNative()},
         {"pata_legacy"},
         {},
         {"0000:00:01.1/0 0x1f0 0x3f6 driven pata_legacy",
          "0000:00:01.1/1 0x170 0x376 driven pata_legacy", "0000:00:1f.2/0 0xb000 0xaf02 free",
          "0000:00:1f.2/1 0xae00 0xad02 free"}},
        {"a pata_legacy platform device left behind",
         {legacyPiix()},
         {},
         {"serial8250", "pata_legacy.1"},
         {"0000:00:01.1/0 0x1f0 0x3f6 driven pata_legacy",
          "0000:00:01.1/1 0x170 0x376 driven pata_legacy"}},
        {"pata_isapnp loaded", {legacyPiix()}, {"pata_isapnp"}, {}, legacyDrivenBy("pata_isapnp")},
        {"pata_pcmcia loaded", {legacyPiix()}, {"pata_pcmcia"}, {}, legacyDrivenBy("pata_pcmcia")},
        {"pata_platform loaded",
         {legacyPiix()},
         {"pata_platform"},
         {},
         legacyDrivenBy("pata_platform")},
        {"ide_generic loaded (older kernels)",
         {legacyPiix()},
         {"ide_generic"},
         {},
         legacyDrivenBy("ide_generic")},
        {"a pata_platform device with no instance number",
         {legacyPiix()},
         {},
         {"pata_platform"},
         legacyDrivenBy("pata_platform")},
        {"a pata_isapnp platform device",
         {legacyPiix()},
         {},
         {"pata_isapnp.0"},
         legacyDrivenBy("pata_isapnp")},
        {"a device whose name only begins like a legacy driver's takes nothing",
         {legacyPiix()},
         {"pata_legacyx"},
         {"pata_platformer.0", "ide_generic_other"},
         {"0000:00:01.1/0 0x1f0 0x3f6 free", "0000:00:01.1/1 0x170 0x376 free"}},
        {"other platform devices and modules take nothing",
         {legacyPiix()},
         {"pata_acpi", "ata_generic"},
         {"serial8250", "pcspkr"},
         {"0000:00:01.1/0 0x1f0 0x3f6 free", "0000:00:01.1/1 0x170 0x376 free"}},
        {"no ATA controller at all", otherFunctions(), {}, {}, {}},
    };
    // Each case gets a tree of its own, so no module or device of one case can mark the channels
    // of the next as taken. Whole lists are compared, which also checks the order and that no
    // extra channel appears.
    for (const TreeCase& c : cases) {
        FakeSysfsTree tree;
        for (const PciFunction& function : c.functions) {
            tree.add(function);
        }
        for (const std::string& module : c.modules) {
            tree.loadModule(module);
        }
        for (const std::string& device : c.platformDevices) {
            tree.addPlatformDevice(device);
        }
        EXPECT_EQ(listLines(SysfsTree(tree.root())), c.lines) << c.name;
    }
}

// The list lines show only absolute ports, so this test goes through checkChannelFree() to see
// which BAR and which offset within it each port was derived from.
TEST(ChannelDiscovery, NamesTheBarsAndOffsetsOfEachChannel) {
    struct Case {
        PciFunction function;
        unsigned number;
        int commandBar;
        std::uint64_t commandOffset;
        int controlBar;
        std::uint64_t controlOffset;
    };
    // Offsets count from the start of the BAR. The native Intel control port 0xad02 is offset 2 of
    // BAR 3, and the third VT6421 channel has 0x9c00 and 0x9c0a, offsets 0 and 10 of the one BAR
    // 2.
    const std::vector<Case> cases = {
        {testing_sysfs::legacyPiix(), 1, 2, 0, 3, 0}, // 0x376 is the start of BAR3
        {testing_sysfs::intelNative(), 1, 2, 0, 3, 2},
        {testing_sysfs::vt6421(), 2, 2, 0, 2, 10},
    };
    for (const Case& c : cases) {
        FakeSysfsTree tree;
        tree.add(c.function);
        const std::string id = c.function.address + "/" + std::to_string(c.number);
        const auto channel = scandeck::checkChannelFree(SysfsTree(tree.root()), id);
        // A failed assertion leaves the test here, so the channel is not dereferenced below when
        // there is none.
        ASSERT_TRUE(channel.ok()) << id << ": " << channel.error();
        EXPECT_EQ(channel->id, id);
        EXPECT_EQ(channel->pciAddress, c.function.address);
        EXPECT_EQ(channel->number, c.number);
        EXPECT_EQ(channel->commandBar, c.commandBar) << id;
        EXPECT_EQ(channel->commandOffset, c.commandOffset) << id;
        EXPECT_EQ(channel->controlBar, c.controlBar) << id;
        EXPECT_EQ(channel->controlOffset, c.controlOffset) << id;
        EXPECT_EQ(channel->state, ChannelState::Free);
    }
}

// An unexpected name in the device folder fails the whole discovery, even though the valid PIIX
// function beside it could have been listed.
TEST(ChannelDiscovery, StopsAtAnEntryThatIsNoPciAddress) {
    FakeSysfsTree tree;
    tree.add(testing_sysfs::legacyPiix());
    // The hex escape ends at the bracket, so the folder's name begins with the single byte 0x1b,
    // followed by characters that would clear a terminal if printed raw.
    std::filesystem::create_directory(std::filesystem::path(tree.root()) /
                                      "bus/pci/devices/\x1b[2Jnot-a-function");
    const auto channels = scandeck::discoverChannels(SysfsTree(tree.root()));
    ASSERT_FALSE(channels.ok());
    // The doubled backslash looks for the four visible characters \x1b: the message must spell the
    // control byte out, not contain it.
    EXPECT_TRUE(contains(channels.error(), "\\x1b[2Jnot-a-function")) << channels.error();
}

// --- the free-channel check

struct CheckCase {
    const char* name;
    std::string id;
    std::string refusal; // empty: the channel is free
};

// A tree with free, driven and unsupported channels together. The test framework builds a new
// fixture for every test, so a driver bound in one test is not seen by another.
class ChannelCheck : public ::testing::Test {
protected:
    ChannelCheck() {
        m_tree.add(testing_sysfs::legacyPiix());
        m_tree.add(testing_sysfs::jmicronAhci());
        m_tree.add(testing_sysfs::jmicronPata("pata_jmicron"));
        for (const auto& function : testing_sysfs::otherFunctions()) {
            m_tree.add(function);
        }
    }

    // Opens the tree anew for each case, so a change made to m_tree between two calls is seen by
    // the second. Refusals are compared in full, not by a part of their text. A failed assertion
    // ends only this helper: the remaining cases of the call are skipped, and the calling test
    // goes on.
    void expectChecks(const std::vector<CheckCase>& cases) const {
        for (const CheckCase& c : cases) {
            const auto channel = scandeck::checkChannelFree(SysfsTree(m_tree.root()), c.id);
            if (c.refusal.empty()) {
                ASSERT_TRUE(channel.ok()) << c.name << ": " << channel.error();
                EXPECT_EQ(channel->state, ChannelState::Free) << c.name;
            } else {
                ASSERT_FALSE(channel.ok()) << c.name;
                EXPECT_EQ(channel.error(), c.refusal) << c.name;
            }
        }
    }

    FakeSysfsTree m_tree;
};

TEST_F(ChannelCheck, GivesAFreeChannelAndRefusesEveryOtherWithItsReason) {
    // An empty id asks for the channel whose command block is at 0x170. In this tree that is
    // 0000:00:01.1/1 alone, so the first two cases reach the same channel by different ways.
    expectChecks({
        {"free legacy secondary", "0000:00:01.1/1", ""},
        {"the 0x170 channel by default", "", ""},
        {"driven", "0000:03:00.1/0",
         "channel 0000:03:00.1/0 at 0xec00 is driven by kernel driver pata_jmicron"},
        {"AHCI", "0000:03:00.0/0",
         "channel 0000:03:00.0/0 is unsupported: AHCI controller (class 0x010601) has no "
         "I/O-port task file: switch it to IDE mode in the firmware setup"},
        {"no such channel", "0000:00:01.1/2", "PCI function 0000:00:01.1 has no channel 2"},
        {"no such function", "0000:00:09.0/0", "there is no PCI function 0000:00:09.0"},
        {"not an ATA controller", "0000:00:03.0/0",
         "PCI function 0000:00:03.0 (class 0x020000) is no ATA controller"},
    });
}

// These ids must be refused for their form, before they are used in a path. A path such as
// "../../../etc/1" therefore gets the message about channel names and not the one about a missing
// function. Function 8 is refused as well, since PCI function numbers take three bits and end at
// 7.
TEST_F(ChannelCheck, RefusesIdsThatAreNoChannelNames) {
    // Starts with the closing quote of the id that each case puts before it.
    const std::string form = "\" names no channel: a channel is named like 0000:00:01.1/1";
    expectChecks({
        {"no channel number", "0000:00:01.1", "\"0000:00:01.1" + form},
        {"a path", "../../../etc/1", "\"../../../etc/1" + form},
        {"a path after the address", "0000:00:01.1/../../1", "\"0000:00:01.1/../../1" + form},
        {"two digits", "0000:00:01.1/01", "\"0000:00:01.1/01" + form},
        {"upper case", "0000:00:01.1/1X", "\"0000:00:01.1/1X" + form},
        {"function 8", "0000:00:01.8/1", "\"0000:00:01.8/1" + form},
        {"escape sequence", "0000:00:01.1/1\x1b[2J", "\"0000:00:01.1/1\\x1b[2J" + form},
    });
}

// Runs the same check before and after the driver binds, so an answer that was right a moment ago
// must not be kept.
TEST_F(ChannelCheck, FollowsADriverThatBindsAndALegacyDriverThatLoads) {
    expectChecks({{"before", "0000:00:01.1/1", ""}});
    m_tree.bindDriver("0000:00:01.1", "ata_piix");
    expectChecks({{"ata_piix bound", "0000:00:01.1/1",
                   "channel 0000:00:01.1/1 at 0x170 is driven by kernel driver ata_piix"},
                  {"ata_piix bound, by default", "",
                   "channel 0000:00:01.1/1 at 0x170 is driven by kernel driver ata_piix"}});

    // A second tree is needed because ata_piix is bound in m_tree by now and would be named
    // instead; here the loaded pata_legacy module is the only thing that can take the channel.
    FakeSysfsTree legacy;
    legacy.add(testing_sysfs::legacyPiix());
    legacy.loadModule("pata_legacy");
    const auto channel = scandeck::checkChannelFree(SysfsTree(legacy.root()), "0000:00:01.1/1");
    ASSERT_FALSE(channel.ok());
    EXPECT_EQ(channel.error(),
              "channel 0000:00:01.1/1 at 0x170 is driven by kernel driver pata_legacy");
}

// The default is taken only when it is unambiguous: no match and two matches are both refusals,
// and the second names the candidates so that the caller can pick one.
TEST(ChannelCheckDefault, RefusesWhenNoneOrMoreThanOneChannelSitsAt0x170) {
    FakeSysfsTree none;
    // Its command blocks are at 0xb000 and 0xae00, so the tree has channels but none at 0x170.
    none.add(testing_sysfs::intelNative());
    const auto missing = scandeck::checkChannelFree(SysfsTree(none.root()), "");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "no channel has its command block at 0x170");

    FakeSysfsTree two;
    two.add(testing_sysfs::legacyPiix());
    // The same function at another address keeps the legacy ports, so both secondary channels
    // claim 0x170.
    PciFunction second = testing_sysfs::legacyPiix();
    second.address = "0000:00:07.1";
    two.add(second);
    const auto ambiguous = scandeck::checkChannelFree(SysfsTree(two.root()), "");
    ASSERT_FALSE(ambiguous.ok());
    EXPECT_EQ(ambiguous.error(), "more than one channel has its command block at 0x170 "
                                 "(0000:00:01.1/1, 0000:00:07.1/1); name the one to watch");
}

// --- the real tree: only a missing entry is an answer; every other error is a failure

TEST(SysfsTree, OnlyAMissingEntryIsANoAndEveryOtherErrorIsAFailure) {
    FakeSysfsTree tree;
    tree.add(testing_sysfs::legacyPiix("ata_piix"));
    const std::filesystem::path root = tree.root();
    // A link that points to itself makes every path through it fail with ELOOP, an error that is
    // neither "missing" nor dependent on the rights of the user running the test.
    std::filesystem::create_symlink("loop", root / "loop");
    const SysfsTree sysfs(tree.root());
    const std::string function = "bus/pci/devices/0000:00:01.1";

    const auto driver = sysfs.readLink(function + "/driver");
    ASSERT_TRUE(driver.ok()) << driver.error();
    // The link's own text is returned, relative as it is stored, and is not resolved to a full
    // path.
    EXPECT_EQ(driver->value_or(""), "../../../bus/pci/drivers/ata_piix");
    const auto noLink = sysfs.readLink("module/libata/driver");
    ASSERT_TRUE(noLink.ok()) << noLink.error();
    EXPECT_FALSE(noLink->has_value());
    const auto absent = sysfs.exists("module/pata_legacy");
    ASSERT_TRUE(absent.ok()) << absent.error();
    EXPECT_FALSE(*absent);
    const auto present = sysfs.exists("module/libata");
    ASSERT_TRUE(present.ok()) << present.error();
    EXPECT_TRUE(*present);
    // The length is an upper bound on what is read. Six bytes are what the check needs of the
    // configuration space: vendor, device and command, two bytes each.
    const auto cut = sysfs.readFile(function + "/config", 6);
    ASSERT_TRUE(cut.ok()) << cut.error();
    EXPECT_EQ(cut->size(), 6u);

    struct Case {
        const char* name;
        std::string error;
        std::string expected;
    };
    // Generic because the four operations return results of different value types. A call that
    // succeeded gives an empty text, which then fails the search for the expected reason.
    const auto errorOf = [](const auto& result) { return result.ok() ? "" : result.error(); };
    const std::string classFile = function + "/class";
    // The expected texts come from strerror, not from literals, so they match the wording of the
    // system the test runs on. Only the last two kinds of case are ENOENT: a missing folder or
    // file is an error for listFolder() and readFile(), whereas readLink() and exists() answer it.
    const std::vector<Case> cases = {
        {"link that is a file", errorOf(sysfs.readLink(classFile)), std::strerror(EINVAL)},
        {"link below a file", errorOf(sysfs.readLink(classFile + "/driver")),
         std::strerror(ENOTDIR)},
        {"link in a loop", errorOf(sysfs.readLink("loop/driver")), std::strerror(ELOOP)},
        {"entry below a file", errorOf(sysfs.exists(classFile + "/x")), std::strerror(ENOTDIR)},
        {"entry in a loop", errorOf(sysfs.exists("loop/x")), std::strerror(ELOOP)},
        {"folder that is a file", errorOf(sysfs.listFolder(classFile)), std::strerror(ENOTDIR)},
        {"missing folder", errorOf(sysfs.listFolder("bus/none")), std::strerror(ENOENT)},
        {"file that is a folder", errorOf(sysfs.readFile(function, 64)), std::strerror(EISDIR)},
        {"missing file", errorOf(sysfs.readFile(function + "/none", 64)), std::strerror(ENOENT)},
    };
    for (const Case& c : cases) {
        // A message must hold both the system's reason and the path below this tree's root, so
        // that it tells which entry failed.
        EXPECT_TRUE(contains(c.error, c.expected)) << c.name << ": '" << c.error << "'";
        EXPECT_TRUE(contains(c.error, tree.root())) << c.name << ": '" << c.error << "'";
    }
}

// --- the seam: which files a check reads, and failures injected where it reads them

enum class Operation { ReadFile, ListFolder, ReadLink, Exists };

// These words go into the injected messages and the labels of failing cases. The switch has no
// default, so a compiler can warn about an operation added without a name; Exists leaves it for
// the final return, which gives every path a value.
const char* operationName(Operation operation) {
    switch (operation) {
    case Operation::ReadFile:
        return "read";
    case Operation::ListFolder:
        return "list";
    case Operation::ReadLink:
        return "read link";
    case Operation::Exists:
        break;
    }
    return "look at";
}

// The real tree, but one operation on paths ending in `pathEnd` fails with `error`, or gives
// `replacement` in place of the file's bytes, or only the first `keepBytes` of them.
class FaultySysfs : public SysfsAccess {
public:
    // What to spoil and how. An error comes first and hides the other two; of those, replacement
    // goes before keepBytes. A default Fault has an empty pathEnd, which matches no path, so the
    // class then only records what is read.
    struct Fault {
        Operation operation = Operation::ReadFile;
        std::string pathEnd;
        int error = 0;
        std::optional<std::string> replacement;
        std::optional<std::size_t> keepBytes;
    };

    FaultySysfs(const std::string& root, Fault fault) : m_tree(root), m_fault(std::move(fault)) {}

    scandeck::Result<std::string> readFile(const std::string& path,
                                           std::size_t maxBytes) const override {
        // Noted before a fault is applied, so that paths() also lists the reads that fail.
        note(path);
        if (const auto failed = injected(Operation::ReadFile, path)) {
            return *failed;
        }
        auto content = m_tree.readFile(path, maxBytes);
        // The real read has to succeed first: a genuine failure is passed on as it is, even on a
        // path chosen for a fault. A replacement is returned whole, without regard to maxBytes.
        if (content && hits(Operation::ReadFile, path)) {
            if (m_fault.replacement) {
                return *m_fault.replacement;
            }
            if (m_fault.keepBytes) {
                return content->substr(0, *m_fault.keepBytes);
            }
        }
        return content;
    }
    scandeck::Result<std::vector<std::string>> listFolder(const std::string& path) const override {
        note(path);
        if (const auto failed = injected(Operation::ListFolder, path)) {
            return *failed;
        }
        return m_tree.listFolder(path);
    }
    scandeck::Result<std::optional<std::string>> readLink(const std::string& path) const override {
        note(path);
        if (const auto failed = injected(Operation::ReadLink, path)) {
            return *failed;
        }
        return m_tree.readLink(path);
    }
    scandeck::Result<bool> exists(const std::string& path) const override {
        note(path);
        if (const auto failed = injected(Operation::Exists, path)) {
            return *failed;
        }
        return m_tree.exists(path);
    }

    // Neither recorded nor made to fail, since it only names a path for messages.
    std::string fullPath(const std::string& path) const override { return m_tree.fullPath(path); }

    /// Every path asked for, in order.
    const std::vector<std::string>& paths() const { return m_paths; }

private:
    // Tests for a suffix: "/class" hits "bus/pci/devices/0000:00:01.1/class", whichever function
    // is asked about. The size comparison has to come before the subtraction, which would wrap
    // round to a huge position for a path shorter than the ending.
    bool hits(Operation operation, const std::string& path) const {
        const std::string& end = m_fault.pathEnd;
        return operation == m_fault.operation && !end.empty() && path.size() >= end.size() &&
               path.compare(path.size() - end.size(), end.size(), end) == 0;
    }
    std::optional<scandeck::Failure> injected(Operation operation, const std::string& path) const {
        // Error 0 means that this fault changes contents instead, which readFile() does itself
        // after the real read.
        if (m_fault.error == 0 || !hits(operation, path)) {
            return std::nullopt;
        }
        return scandeck::failure(std::string("cannot ") + operationName(operation) + " " +
                                 fullPath(path) + ": " + std::strerror(m_fault.error));
    }
    void note(const std::string& path) const { m_paths.push_back(path); }

    SysfsTree m_tree;
    Fault m_fault;
    // Mutable because the interface's operations are const and still have to record their paths.
    mutable std::vector<std::string> m_paths;
};

// Pins the exact paths and their order. A check by id must neither list the device folder nor
// touch another function, so trouble elsewhere on the bus cannot affect its answer.
TEST(ChannelCheckReads, OnlyTheNamedFunctionAndTheLegacyDriverWhenGivenAnId) {
    FakeSysfsTree tree;
    tree.add(testing_sysfs::legacyPiix());
    tree.add(testing_sysfs::intelNative());
    for (const auto& function : testing_sysfs::otherFunctions()) {
        tree.add(function);
    }
    struct Case {
        std::string id;
        std::vector<std::string> paths;
    };
    const std::vector<Case> cases = {
        {"0000:00:01.1/1",
         {"bus/pci/devices/0000:00:01.1/class", "bus/pci/devices/0000:00:01.1/config",
          "bus/pci/devices/0000:00:01.1/resource", "bus/pci/devices/0000:00:01.1/driver",
          "module/pata_legacy", "module/pata_isapnp", "module/pata_pcmcia", "module/pata_platform",
          "module/ide_generic", "bus/platform/devices"}},
        // No legacy port, no reason to ask about the legacy driver.
        {"0000:00:1f.2/0",
         {"bus/pci/devices/0000:00:1f.2/class", "bus/pci/devices/0000:00:1f.2/config",
          "bus/pci/devices/0000:00:1f.2/resource", "bus/pci/devices/0000:00:1f.2/driver"}},
    };
    for (const Case& c : cases) {
        // A new recorder for each case starts with an empty list; the empty fault lets everything
        // through to the tree.
        const FaultySysfs sysfs(tree.root(), {});
        ASSERT_TRUE(scandeck::checkChannelFree(sysfs, c.id).ok()) << c.id;
        EXPECT_EQ(sysfs.paths(), c.paths) << c.id;
    }
}

// Makes every step of a decision fail in turn, with five errors at each of eight places. The PIIX
// here has no driver and would be free, so a step whose error was taken for "nothing there" would
// show up as a channel wrongly given out.
TEST(ChannelCheckFailsClosed, EveryErrorWhileDecidingIsARefusalWithItsReason) {
    FakeSysfsTree tree;
    tree.add(testing_sysfs::legacyPiix());
    const std::string function = "bus/pci/devices/0000:00:01.1/";
    // The endings with a leading slash match whole file names only, and the operation has to match
    // too.
    const std::vector<std::pair<Operation, std::string>> places = {
        {Operation::ListFolder, "bus/pci/devices"},
        {Operation::ReadFile, "/class"},
        {Operation::ReadFile, "/config"},
        {Operation::ReadFile, "/resource"},
        {Operation::ReadLink, "/driver"},
        {Operation::Exists, "module/pata_legacy"},
        {Operation::Exists, "module/ide_generic"}, // the last legacy driver asked about
        {Operation::ListFolder, "bus/platform/devices"},
    };
    for (const auto& [operation, pathEnd] : places) {
        for (const int error : {EMFILE, ENFILE, ENOMEM, EACCES, EIO}) {
            const FaultySysfs sysfs(tree.root(), {operation, pathEnd, error, {}, {}});
            const std::string what =
                std::string(operationName(operation)) + " " + pathEnd + ": " + std::strerror(error);
            for (const std::string id : {"0000:00:01.1/1", ""}) {
                if (id != "" && pathEnd == "bus/pci/devices") {
                    continue; // a check by id lists no folder of functions
                }
                const auto channel = scandeck::checkChannelFree(sysfs, id);
                ASSERT_FALSE(channel.ok()) << what << ", id '" << id << "'";
                EXPECT_TRUE(contains(channel.error(), "cannot tell whether"))
                    << what << ": " << channel.error();
                EXPECT_TRUE(contains(channel.error(), std::strerror(error)))
                    << what << ": " << channel.error();
                EXPECT_TRUE(contains(channel.error(), pathEnd)) << what << ": " << channel.error();
            }
            // Listing has no way to leave a function out quietly: an error at one place fails the
            // whole list.
            const auto channels = scandeck::discoverChannels(sysfs);
            ASSERT_FALSE(channels.ok()) << what;
            EXPECT_TRUE(contains(channels.error(), std::strerror(error))) << channels.error();
        }
    }
}

// Here the reads succeed but their contents are wrong. That too must be a refusal, worded as
// "cannot understand" and naming the file, so it can be told from a read that failed.
TEST(ChannelCheckFailsClosed, ShortReadsAndContentsThatDoNotParseAreRefusals) {
    FakeSysfsTree tree;
    tree.add(testing_sysfs::legacyPiix());
    // A line of this form has 57 characters with its newline: three fields of 18, two spaces and
    // the line end. A cut after 100 therefore falls inside the second line.
    const std::string resourceLine = "0x00000000000001f0 0x00000000000001f7 0x0000000000000110\n";
    struct Case {
        const char* name;
        std::string pathEnd;
        std::optional<std::string> replacement;
        std::optional<std::size_t> keepBytes;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"empty class", "/class", "", {}, "ends before its last line is complete"},
        {"class cut short", "/class", {}, 5, "ends before its last line is complete"},
        {"class not hexadecimal", "/class", "garbage\n", {}, "holds no class code"},
        {"class too long", "/class", "0x0101800\n", {}, "holds no class code"},
        {"class upper case", "/class", "0x0101AB\n", {}, "holds no class code"},
        {"config cut short", "/config", {}, 3, "gave 3 of the first 6 bytes"},
        {"config of a function that is gone",
         "/config",
         std::string(6, '\xff'),
         {},
         "does not answer (vendor 0xffff)"},
        {"resource cut short", "/resource", {}, 100, "ends before its last line is complete"},
        {"resource with too few BARs",
         "/resource",
         resourceLine + resourceLine,
         {},
         "lists 2 of the 6 BARs"},
        {"resource in another form", "/resource", std::string(7, '\n'), {}, "line 1 is not"},
        {"resource with a stray field",
         "/resource",
         "0x00000000000001f0 0x00000000000001f7 0x0000000000000110 0\n",
         {},
         "line 1 is not"},
    };
    for (const Case& c : cases) {
        // Error 0 keeps injected() quiet, so that the altered contents reach the parser.
        const FaultySysfs sysfs(tree.root(),
                                {Operation::ReadFile, c.pathEnd, 0, c.replacement, c.keepBytes});
        for (const std::string id : {"0000:00:01.1/1", ""}) {
            const auto channel = scandeck::checkChannelFree(sysfs, id);
            ASSERT_FALSE(channel.ok()) << c.name;
            EXPECT_TRUE(contains(channel.error(), "cannot tell whether")) << channel.error();
            EXPECT_TRUE(contains(channel.error(), "cannot understand")) << channel.error();
            EXPECT_TRUE(contains(channel.error(), c.pathEnd)) << channel.error();
            EXPECT_TRUE(contains(channel.error(), c.why)) << c.name << ": " << channel.error();
        }
    }
}

// The descriptor limit of the attack on the old check, through the real kernel: with no
// descriptor left the check refuses, and with a few it decides correctly, so that a driven
// channel is never reported free.
TEST(ChannelCheckFailsClosed, ADescriptorLimitNeverMakesADrivenChannelFree) {
    FakeSysfsTree tree;
    tree.add(testing_sysfs::legacyPiix("ata_piix"));
    // dup() returns the lowest unused descriptor number. Closing it again leaves that number free,
    // with all numbers below it in use.
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    // From one spare descriptor on, the driver must be named, so the check may hold no more than
    // one open at a time.
    for (int spare = 0; spare <= 3; ++spare) {
        // The limit is lowered in a child only, because it would also hit the test program, and a
        // lowered hard limit cannot be raised again without privilege.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit in every branch, which runs no destructors: the tree
        // object it inherited must not be torn down here while the parent still uses it. The exit
        // code carries the verdict: 10 the limit could not be set, 11 a channel was given as free,
        // 12 the refusal did not name the lack of descriptors, 13 it did not name the driver.
        if (child == 0) {
            // The limit is one above the highest number allowed. With lowestFree at 3, a limit of
            // 3 leaves nothing to open, and a limit of 5 leaves 3 and 4.
            const rlimit limit{static_cast<rlim_t>(lowestFree + spare),
                               static_cast<rlim_t>(lowestFree + spare)};
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
                ::_exit(10);
            }
            const SysfsTree sysfs(tree.root());
            const auto byId = scandeck::checkChannelFree(sysfs, "0000:00:01.1/1");
            const auto byDefault = scandeck::checkChannelFree(sysfs, "");
            if (byId.ok() || byDefault.ok()) {
                ::_exit(11);
            }
            const bool outOfDescriptors = contains(byId.error(), std::strerror(EMFILE)) &&
                                          contains(byDefault.error(), std::strerror(EMFILE));
            const bool driven = contains(byId.error(), "driven by kernel driver ata_piix") &&
                                contains(byDefault.error(), "driven by kernel driver ata_piix");
            ::_exit(spare == 0 ? (outOfDescriptors ? 0 : 12) : (driven ? 0 : 13));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child ended by a signal has no exit code to read, so that is ruled out first.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "descriptors to spare: " << spare;
    }
}

} // namespace
