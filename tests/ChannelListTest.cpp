// The port helper's channel list as the editor reads it, the helper's command line, and
// listing through a stand-in helper (never the real one).

#include "ChannelList.h"

#include "TempFolder.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;
using scandeck::ListedChannel;
using scandeck::parseChannelList;

TEST(ChannelList, ReadsEveryKindOfLine) {
    const auto listed = parseChannelList("0000:00:01.1/0 0x1f0 0x3f6 driven ata_piix\n"
                                         "0000:00:01.1/1 0x170 0x376 free\n"
                                         "0000:03:00.0/0 0xd000 0xd102 off\n"
                                         "0000:00:1f.2/0 0x0 0x0 unsupported AHCI controller: "
                                         "switch it to IDE mode\n"
                                         "0000:04:00.0/3 0xffff 0x1 asleep\n");
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 5u);
    const ListedChannel& driven = listed->at(0);
    EXPECT_EQ(driven.id, "0000:00:01.1/0");
    EXPECT_EQ(driven.command, 0x1F0);
    // The ports are read as hexadecimal: the text 0x3f6 becomes the number 0x3F6, which is 1014.
    EXPECT_EQ(driven.control, 0x3F6);
    EXPECT_EQ(driven.state, "driven");
    EXPECT_EQ(driven.detail, "ata_piix");
    EXPECT_FALSE(driven.usable());
    EXPECT_TRUE(listed->at(1).usable());
    EXPECT_EQ(listed->at(1).detail, "");
    EXPECT_EQ(listed->at(2).command, 0xD000);
    EXPECT_FALSE(listed->at(2).usable());
    // The detail is the whole rest of the line after the state, blanks included, so it is not cut
    // at its first blank.
    EXPECT_EQ(listed->at(3).detail, "AHCI controller: switch it to IDE mode");
    EXPECT_EQ(listed->at(3).command, 0);
    EXPECT_EQ(listed->at(4).state, "asleep") << "a state word of a later helper";
    EXPECT_FALSE(listed->at(4).usable()) << "anything but free cannot be watched";
    // 0xffff is the highest port that fits in 16 bits; 0x10000 is refused in the bad lines further
    // down.
    EXPECT_EQ(listed->at(4).command, 0xFFFF);
}

TEST(ChannelList, NoChannelsIsAnEmptyList) {
    const auto listed = parseChannelList("");
    // Empty text is a successful result holding no channels, which callers can tell apart from a
    // failed listing.
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->empty());
    EXPECT_TRUE(parseChannelList("0000:00:01.1/1 0x170 0x376 free")) << "no final line end";
}

TEST(ChannelList, ALineOutOfFormFailsTheListAndIsNamed) {
    const char* badLines[] = {
        "0000:00:01.1/1  0x170 0x376 free",  // two blanks
        "0000:00:01.1/1 0x170 0x376",        // no state
        "0000:00:01.1/1 0x170 0x376 ",       // empty state
        "0000:00:01.1/1 0x170 free",         // no control port
        "0000:00:01.1/1 0x1F0 0x3f6 free",   // upper-case hexadecimal
        "0000:00:01.1/1 170 0x376 free",     // no prefix
        "0000:00:01.1/1 0x10000 0x376 free", // above 16 bits
        "0000:00:01.1/1 0x 0x376 free",      // no digits
        "0000:00:01.1/1 0x170 0x376 Free",   // state not lower case
        "0000:00:01.1/1 0x170 0x376 free\r", // a carriage return
        "0000:00:1F.1/1 0x170 0x376 free",   // an ID out of form
        "",                                  // an empty line between two
    };
    // Each bad line stands between two good ones, so a parser that skipped it, or stopped there
    // and returned the first channel, would fail the test.
    for (const char* bad : badLines) {
        const std::string text = std::string("0000:00:01.1/0 0x1f0 0x3f6 free\n") + bad +
                                 "\n0000:00:01.1/1 0x170 0x376 free\n";
        const auto listed = parseChannelList(text);
        ASSERT_FALSE(listed) << bad;
        EXPECT_EQ(listed.error().rfind("line 2 of the channel list", 0), 0u) << listed.error();
    }
}

TEST(PortHelperCommand, AnIdReachesTheHelperOnlyInItsStrictForm) {
    const auto byDefault = scandeck::portHelperCommand("/opt/scandeck/scandeck-ports", "");
    // An empty ID stands for the default channel and adds no arguments, so the command is the
    // helper's path alone.
    ASSERT_TRUE(byDefault);
    EXPECT_EQ(*byDefault, std::vector<std::string>{"/opt/scandeck/scandeck-ports"});
    const auto chosen = scandeck::portHelperCommand("/h", "0000:03:00.0/1");
    ASSERT_TRUE(chosen);
    // The option and its value are separate elements of the argument list, not one string to be
    // split later.
    EXPECT_EQ(*chosen, (std::vector<std::string>{"/h", "--channel", "0000:03:00.0/1"}));
    for (const char* bad : {"0000:03:00.0/1 --list", "--list", "0000:03:00.0"}) {
        EXPECT_FALSE(scandeck::portHelperCommand("/h", bad)) << bad;
    }
}

// --- listing through the stand-in helper

// A helper program in `folder` that runs the stand-in helper in `mode`, as `name`.
std::string stubWrapper(const testing_files::TempFolder& folder, const std::string& mode,
                        const std::string& name = "scandeck-ports") {
    // The stub's path is a string literal joined in at compile time. The single quotes keep a mode
    // with blanks, such as a complaint, as one argument, so a mode must not contain a single quote
    // itself. With exec the stub takes over the shell's process, so ending the started process
    // ends the stub too, and "$@" passes on arguments such as --list.
    std::string path =
        folder.write(name, "#!/bin/sh\nexec " PORT_HELPER_STUB " '" + mode + "' \"$@\"\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

TEST(ListChannels, RunsTheHelperWithList) {
    testing_files::TempFolder folder;
    const auto listed = scandeck::listChannels(stubWrapper(folder, "ok"), 2000ms);
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 5u);
    EXPECT_EQ(listed->at(1).id, "0000:00:01.1/1");
    EXPECT_TRUE(listed->at(1).usable());
}

TEST(ListChannels, AFailingHelperGivesItsReasonWithinTheWait) {
    testing_files::TempFolder folder;
    struct Case {
        const char* name;
        std::string helper;
        std::string expected; // part of the failure
    };
    // All the wrappers are written to the same folder before the loop runs, so each needs a file
    // name of its own or a later one would replace an earlier one. The missing case points into a
    // subfolder that is not created.
    const Case cases[] = {
        {"missing", folder.file("nowhere/scandeck-ports"),
         "cannot start the port helper " + folder.file("nowhere/scandeck-ports") +
             ": No such file or directory"},
        {"failing", stubWrapper(folder, "complain:cannot read /sys/bus/pci/devices", "failing"),
         "ended with exit status 1: cannot read /sys/bus/pci/devices"},
        {"out of form", stubWrapper(folder, "say:0000:00:01.1/1 free", "out-of-form"), "line 1"},
    };
    for (const Case& c : cases) {
        const auto listed = scandeck::listChannels(c.helper, 2000ms);
        ASSERT_FALSE(listed) << c.name;
        EXPECT_NE(listed.error().find(c.expected), std::string::npos)
            << c.name << ": " << listed.error();
    }

    const auto start = std::chrono::steady_clock::now();
    const auto silent = scandeck::listChannels(stubWrapper(folder, "silent", "silent"), 200ms);
    // The bound is five times the 200 ms wait: room for a slow process start, yet short enough to
    // catch a listing that ignores its limit. The steady clock keeps changes of the system time
    // out of the measurement.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    ASSERT_FALSE(silent);
    EXPECT_NE(silent.error().find("did not finish within 200 ms"), std::string::npos)
        << silent.error();
}

} // namespace
