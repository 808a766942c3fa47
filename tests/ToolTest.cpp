/*
 * Runs the command-line tool as a child process in a fresh temporary folder and compares its exit
 * code and both output streams with exact expected text. Inputs are module images built in memory
 * by the helpers below, then written into the folder under relative names that also turn up in the
 * expected output. The commands under test share one scale of exit codes: 0 for success, 1 when
 * verify finds a module that is not consistent, 2 for bad arguments or files that cannot be used.
 * Two tests go around the child process: one also runs the library in-process to compare, the
 * other calls the argument parser directly.
 */
#include "ModuleBuilder.h"
#include "ModuleIo.h"
#include "TempFolder.h"
#include "ToolRun.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using scandeck::CpuFamily;
using scandeck::parseToolArguments;

using testing_files::readBytes;
using testing_files::TempFolder;
using testing_files::writeBytes;
using testing_files::writeText;
using testing_modules::ModuleBuilder;
using testing_tool::runTool;
using testing_tool::runToolInProcess;
using testing_tool::ToolRun;

namespace {

// Three rows: a described test, a no-operation step and the terminator; DSP checksums.
std::vector<std::uint8_t> smallModule(CpuFamily family = CpuFamily::Dsp) {
    // The header word set here is the third one that show prints. The version text is left at the
    // builder's default, which the tests expect to read 01234567.
    ModuleBuilder module;
    module.setHeaderWord(2, 0x0009)
        .setEntry(0, {0x0010, 1, 2, 3, 4, 5, 6, 7})
        .setEntry(1, {0x00F5, 0, 0, 0, 0, 0, 0, 0})
        .setEntry(2, {0x0000, 0, 0, 0, 0, 0, 0, 0});
    // The checksums come last because they depend on the header and entries set before; an edit
    // after this call would leave its sector inconsistent.
    return module.checksum(family).bytes();
}

// Flips bits in the byte at offset 510 of one 512-byte sector, inside its checksum word; sector 3
// gives offset 3 * 512 + 510 = 2046. XOR with a nonzero value changes the byte whatever it held,
// so the sector matches neither family. The vector is taken by value, so the caller's module stays
// as it was. The sector must lie within the image: 0 to 7 for a full module.
std::vector<std::uint8_t> withSectorBroken(std::vector<std::uint8_t> bytes, std::size_t sector) {
    bytes[sector * 512 + 510] ^= 0x5A;
    return bytes;
}

// Both images hold the same script and differ only in checksum words, so copying the first 1024
// bytes gives two Poker/Ardent sectors followed by six DSP ones, with the content unchanged.
std::vector<std::uint8_t> mixedModule() {
    std::vector<std::uint8_t> bytes = smallModule(CpuFamily::Dsp);
    const std::vector<std::uint8_t> poker = smallModule(CpuFamily::PokerArdent);
    std::copy(poker.begin(), poker.begin() + 1024, bytes.begin());
    return bytes;
}

// The first description holds quotes and a tab because plain text and JSON escape them
// differently. There is no entry for 0000, so the terminator row must come out without a
// description.
const char* const kCatalogue = "[SELFSCAN TESTS]\r\n"
                               "0010=Read \"fast\"\tscan\r\n"
                               "00F5=No operation\r\n";

} // namespace

// The row count includes the terminator, and nothing after it is printed.
TEST(ScandeckTool, ShowPrintsHeaderTableAndVerdict) {
    TempFolder folder;
    writeBytes(folder.file("m.bin"), smallModule());
    writeText(folder.file("cat.ini"), kCatalogue);
    const ToolRun run = runTool(folder, {"show", "m.bin", "--catalogue", "cat.ini"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // Header words are little-endian pairs of bytes: the version's first characters '0' and '1'
    // (30 31) print as 3130. In plain text the quotes stay as they are while the tab becomes \x09.
    EXPECT_EQ(run.out, "File: m.bin\n"
                       "Version: 01234567\n"
                       "Header: 55AA 001A 0009 3130 3332 3534 3736\n"
                       "Rows: 3\n"
                       "PN#  ID   P1   P2   P3   P4   P5   P6   P7   Description\n"
                       "00   0010 0001 0002 0003 0004 0005 0006 0007 Read \"fast\"\\x09scan\n"
                       "01   00F5 0000 0000 0000 0000 0000 0000 0000 No operation\n"
                       "02   0000 0000 0000 0000 0000 0000 0000 0000\n"
                       "Checksums: DSP in 8 of 8 sectors\n");
}

// Quotes are put in the file name as well as the description, so both paths into the JSON need
// escaping.
TEST(ScandeckTool, ShowJsonEscapesTexts) {
    TempFolder folder;
    // Breaking sector 3 makes the fourth item of the sectors list "neither" and the summary
    // "mixed".
    writeBytes(folder.file("m \"1\".bin"), withSectorBroken(smallModule(), 3));
    writeText(folder.file("cat.ini"), kCatalogue);
    const ToolRun run =
        runTool(folder, {"show", "--json", "m \"1\".bin", "--catalogue", "cat.ini"});
    // show reports the broken checksum but does not judge it, so the exit code stays 0; only
    // verify turns it into a 1.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(
        run.out,
        "{\"file\":\"m \\\"1\\\".bin\",\"bytes\":4096,\"version\":\"01234567\","
        "\"header\":[\"55AA\",\"001A\",\"0009\",\"3130\",\"3332\",\"3534\",\"3736\"],"
        "\"truncated\":false,\"rows\":["
        "{\"pn\":\"00\",\"id\":\"0010\",\"params\":[\"0001\",\"0002\",\"0003\",\"0004\","
        "\"0005\",\"0006\",\"0007\"],\"description\":\"Read \\\"fast\\\"\\tscan\"},"
        "{\"pn\":\"01\",\"id\":\"00F5\",\"params\":[\"0000\",\"0000\",\"0000\",\"0000\","
        "\"0000\",\"0000\",\"0000\"],\"description\":\"No operation\"},"
        "{\"pn\":\"02\",\"id\":\"0000\",\"params\":[\"0000\",\"0000\",\"0000\",\"0000\","
        "\"0000\",\"0000\",\"0000\"],\"description\":\"\"}],"
        "\"checksums\":{\"summary\":\"mixed\",\"text\":\"Checksums: mixed \u2014 DSP in 7, "
        "neither in 1 of 8 sectors\",\"sectors\":[\"dsp\",\"dsp\",\"dsp\",\"neither\",\"dsp\","
        "\"dsp\",\"dsp\",\"dsp\"]}}\n");
}

// Each refusal must leave standard output empty, so a script that reads it never takes half a
// listing for a result.
TEST(ScandeckTool, ShowRefusesNonModulesAndBadArguments) {
    TempFolder folder;
    writeBytes(folder.file("text.bin"), {'h', 'e', 'l', 'l', 'o'});
    writeBytes(folder.file("m.bin"), smallModule());
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // The case with gone.ini has a readable module, so it also proves that the catalogue is loaded
    // before any of the module is printed.
    const std::vector<Case> cases = {
        {{"show", "text.bin"},
         "scandeck-tool: text.bin: not a script module (it does not begin with AA 55 1A 00)\n"},
        {{"show", "gone.bin"}, "scandeck-tool: gone.bin: No such file or directory\n"},
        {{"show", "m.bin", "--catalogue", "gone.ini"},
         "scandeck-tool: gone.ini: No such file or directory\n"},
        {{"show", "m.bin", "--catalogue"},
         "scandeck-tool: show: option '--catalogue' needs a value\n"},
        {{"show", "m.bin", "--fast"}, "scandeck-tool: show: unknown option '--fast'\n"},
        {{"show"}, "scandeck-tool: show needs exactly one FILE\n"},
        {{"frobnicate"}, "scandeck-tool: unknown command 'frobnicate' (try --help)\n"},
    };
    // The expected message serves as the trace, which tells the cases apart when one fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        const ToolRun run = runTool(folder, c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(ScandeckTool, HelpGoesToStandardOutput) {
    TempFolder folder;
    const ToolRun run = runTool(folder, {"--help"});
    EXPECT_EQ(run.exitCode, 0);
    // Only one usage line is looked for, so the rest of the help text can change without breaking
    // this test.
    EXPECT_NE(run.out.find("rechecksum FILE --family poker-ardent|dsp -o OUT"), std::string::npos);
    // An empty command line counts as a wrong call, unlike an explicit request for help.
    EXPECT_EQ(runTool(folder, {}).exitCode, 2);

    // simulate speaks the helper's protocol on its standard output, but not when asked for help.
    const ToolRun simulate = runTool(folder, {"simulate", "--help"});
    EXPECT_EQ(simulate.exitCode, 0);
    // rfind with position 0 can match only at the very start, so this checks that the output
    // begins with the usage line.
    EXPECT_EQ(simulate.out.rfind("usage: scandeck-tool simulate --scenario FILE | --steps N\n", 0),
              0u)
        << simulate.out;
    EXPECT_EQ(simulate.err, "");
    // --steps without its value is a usage error: the same text as the help, but on standard
    // error, which keeps the protocol stream empty.
    const ToolRun wrong = runTool(folder, {"simulate", "--steps"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(wrong.err, simulate.out);
}

// The exit code is that of the worst file: 2 if any cannot be used as a module, else 1 if any is
// inconsistent, else 0.
TEST(ScandeckTool, VerifyExitCodeTellsConsistentInconsistentAndUnreadable) {
    TempFolder folder;
    writeBytes(folder.file("dsp.bin"), smallModule(CpuFamily::Dsp));
    writeBytes(folder.file("poker.bin"), smallModule(CpuFamily::PokerArdent));
    writeBytes(folder.file("mixed.bin"), mixedModule());
    writeBytes(folder.file("broken.bin"), withSectorBroken(smallModule(), 7));
    auto shortModule = smallModule();
    // 300 bytes still hold the module's opening bytes but not one full sector of 512, so the file
    // is recognised as a module while no checksum can be tested.
    shortModule.resize(300);
    writeBytes(folder.file("short.bin"), shortModule);
    writeBytes(folder.file("text.bin"), {'h', 'e', 'l', 'l', 'o'});
    struct Case {
        std::vector<std::string> files;
        int exitCode;
    };
    // Files are judged one by one: dsp.bin with poker.bin gives 0 although their families differ,
    // while mixed.bin alone is enough for 1. The last two cases put the unreadable file at the end
    // and at the start, so its place must not matter.
    const std::vector<Case> cases = {
        {{"dsp.bin"}, 0},
        {{"dsp.bin", "poker.bin"}, 0},
        {{"dsp.bin", "mixed.bin"}, 1},
        {{"broken.bin"}, 1},
        {{"short.bin"}, 1},
        {{"mixed.bin", "text.bin"}, 2},
        {{"gone.bin", "dsp.bin"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.front() + " ... " + c.files.back());
        std::vector<std::string> args{"verify"};
        args.insert(args.end(), c.files.begin(), c.files.end());
        EXPECT_EQ(runTool(folder, args).exitCode, c.exitCode);
    }
    // The file that does not exist stands second to show that verify goes on with the files after
    // it. Its error goes to standard error, the results for the others to standard output.
    const ToolRun run =
        runTool(folder, {"verify", "dsp.bin", "gone.bin", "mixed.bin", "short.bin"});
    EXPECT_EQ(run.out, "dsp.bin: Checksums: DSP in 8 of 8 sectors\n"
                       "mixed.bin: Checksums: mixed \u2014 Poker/Ardent in 2, DSP in 6 of 8 "
                       "sectors\n"
                       "short.bin: 300 bytes; a module has 4096. Checksums: not checked, the file "
                       "holds no full sector\n");
    EXPECT_EQ(run.err, "scandeck-tool: gone.bin: No such file or directory\n");
}

TEST(ScandeckTool, VerifyJsonListsEveryFile) {
    TempFolder folder;
    writeBytes(folder.file("poker.bin"), smallModule(CpuFamily::PokerArdent));
    const ToolRun run =
        runTool(folder, {"verify", "--json", "poker.bin", "gone.bin", "odd\xFF\x01.bin"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out,
              "[{\"file\":\"poker.bin\",\"bytes\":4096,\"checksums\":{\"summary\":\"poker-ardent\","
              "\"text\":\"Checksums: Poker/Ardent in 8 of 8 sectors\",\"sectors\":["
              "\"poker-ardent\",\"poker-ardent\",\"poker-ardent\",\"poker-ardent\","
              "\"poker-ardent\",\"poker-ardent\",\"poker-ardent\",\"poker-ardent\"]}},"
              "{\"file\":\"gone.bin\",\"error\":\"gone.bin: No such file or "
              "directory\"},"
              "{\"file\":\"odd\xEF\xBF\xBD\\u0001.bin\",\"error\":\"odd\xEF\xBF\xBD"
              "\\u0001.bin: No such file or directory\"}]\n");
}

// Takes a module through the load and save functions and lets the tool judge the result, so the
// two must agree on how checksums are made.
TEST(ScandeckTool, ModuleSavedByTheEditorVerifiesForItsFamily) {
    TempFolder folder;
    scandeck::ScriptTable table;
    scandeck::ModuleHeader header{};
    const auto source = smallModule();
    ASSERT_TRUE(scandeck::LoadScriptFromModule(source.data(), source.size(), table, header, {}));
    // The source is closed for DSP and saved for the other family, so checksum words merely
    // carried over from the source would make verify report DSP.
    const auto saved = scandeck::BuildModuleImage(table, header, CpuFamily::PokerArdent);
    // The image may be read through *saved only once ok() holds, so a failure has to end the test
    // here.
    ASSERT_TRUE(saved.ok()) << saved.error();
    writeBytes(folder.file("saved.bin"), *saved);
    const ToolRun run = runTool(folder, {"verify", "saved.bin"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "saved.bin: Checksums: Poker/Ardent in 8 of 8 sectors\n");
}

TEST(ScandeckTool, RechecksumChangesOnlyTheChecksumWords) {
    TempFolder folder;
    // With this input each family has something to change: closing for DSP must rewrite sectors 0,
    // 1 and 5, closing for Poker/Ardent sectors 2 to 7.
    const std::vector<std::uint8_t> original = withSectorBroken(mixedModule(), 5);
    writeBytes(folder.file("in.bin"), original);
    // Both rounds write out.bin, so the second also shows that an existing regular file is
    // replaced.
    for (const char* family : {"poker-ardent", "dsp"}) {
        SCOPED_TRACE(family);
        const ToolRun run =
            runTool(folder, {"rechecksum", "in.bin", "--family", family, "-o", "out.bin"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The input is the small module with other checksum words: what comes out is that
        // module closed for the family named.
        const CpuFamily closedFor =
            std::string(family) == "dsp" ? CpuFamily::Dsp : CpuFamily::PokerArdent;
        EXPECT_EQ(readBytes(folder.file("out.bin")), smallModule(closedFor));
        const ToolRun verified = runTool(folder, {"verify", "out.bin"});
        EXPECT_EQ(verified.exitCode, 0) << verified.out;
    }
    // The input must be the same byte for byte after both runs, since the result goes only to the
    // file named by -o.
    EXPECT_EQ(readBytes(folder.file("in.bin")), original);
}

TEST(ScandeckTool, RechecksumRefusesWhatIsNoFullModule) {
    TempFolder folder;
    auto shortModule = smallModule();
    // One byte too few here and one too many below pin the accepted size to exactly 4096.
    shortModule.resize(4095);
    writeBytes(folder.file("short.bin"), shortModule);
    auto longModule = smallModule();
    longModule.resize(4097);
    writeBytes(folder.file("long.bin"), longModule);
    writeBytes(folder.file("m.bin"), smallModule());
    // This stands in for a file the user already has; most cases name it as output, and a refused
    // run must not touch it.
    writeBytes(folder.file("old.bin"), {1, 2, 3});
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // The first two cases fail on the input's size, the next two on the arguments and the last on
    // an output folder that does not exist, where the message names the output and not the input.
    const std::vector<Case> cases = {
        {{"short.bin", "--family", "dsp", "-o", "old.bin"},
         "scandeck-tool: short.bin: 4095 bytes; a module has 4096\n"},
        {{"long.bin", "--family", "dsp", "-o", "old.bin"},
         "scandeck-tool: long.bin: 4097 bytes; a module has 4096\n"},
        {{"m.bin", "--family", "arm", "-o", "old.bin"},
         "scandeck-tool: rechecksum: unknown family 'arm' (use poker-ardent or dsp)\n"},
        {{"m.bin", "--family", "dsp"},
         "scandeck-tool: rechecksum needs FILE, --family poker-ardent|dsp and -o OUT\n"},
        {{"m.bin", "--family", "dsp", "-o", "missing/out.bin"},
         "scandeck-tool: missing/out.bin: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        std::vector<std::string> args{"rechecksum"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolRun run = runTool(folder, args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, c.err);
    }
    // Checked once after all the cases: had any of them opened the output before refusing, these
    // three bytes would be gone.
    EXPECT_EQ(readBytes(folder.file("old.bin")), (std::vector<std::uint8_t>{1, 2, 3}));
}

// A file that is not exactly a module's size is no module as the drive takes it: verify says
// so and exits 1, show states the size, rechecksum refuses it.
TEST(ScandeckTool, OneViewOfAModulesSize) {
    TempFolder folder;
    std::vector<std::uint8_t> longer = smallModule();
    // The 5000 extra bytes come after the eight sectors, which all still match. The size alone is
    // therefore what makes verify exit with 1.
    longer.resize(9096, 0x11);
    writeBytes(folder.file("long.bin"), longer);
    std::vector<std::uint8_t> shorter = smallModule();
    // 1100 bytes are two full sectors (1024) and 76 bytes of a third; the partial sector is not
    // counted, hence "only 2 of 8".
    shorter.resize(1100);
    writeBytes(folder.file("short.bin"), shorter);
    writeBytes(folder.file("m.bin"), smallModule());

    const ToolRun verified = runTool(folder, {"verify", "m.bin", "long.bin", "short.bin"});
    EXPECT_EQ(verified.exitCode, 1);
    EXPECT_EQ(verified.err, "");
    EXPECT_EQ(verified.out, "m.bin: Checksums: DSP in 8 of 8 sectors\n"
                            "long.bin: 9096 bytes; a module has 4096. Checksums: DSP in 8 of 8 "
                            "sectors\n"
                            "short.bin: 1100 bytes; a module has 4096. Checksums: only 2 of 8 "
                            "sectors present in full \u2014 DSP in 2\n");
    // Run alone, each file shows its own exit code, which the combined run above cannot tell
    // apart.
    EXPECT_EQ(runTool(folder, {"verify", "long.bin"}).exitCode, 1);
    EXPECT_EQ(runTool(folder, {"verify", "m.bin"}).exitCode, 0);

    const ToolRun json = runTool(folder, {"verify", "--json", "long.bin"});
    EXPECT_EQ(json.exitCode, 1);
    // Only the text before the checksums is compared. Should that key be absent, find gives npos,
    // substr returns the whole output and the comparison fails.
    EXPECT_EQ(json.out.substr(0, json.out.find(",\"checksums\"")),
              "[{\"file\":\"long.bin\",\"bytes\":9096,\"size\":\"9096 bytes; a module has 4096\"");

    const ToolRun shown = runTool(folder, {"show", "long.bin"});
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_EQ(shown.out.substr(0, shown.out.find("Header:")),
              "File: long.bin\nSize: 9096 bytes; a module has 4096\nVersion: 01234567\n");
    // 29 characters are the 12 of the file line with its line break and the 17 of the version
    // line, so a size line between them would show up. A module of the right size must not have
    // one.
    EXPECT_EQ(runTool(folder, {"show", "m.bin"}).out.substr(0, 29),
              "File: m.bin\nVersion: 01234567");
    const ToolRun shownJson = runTool(folder, {"show", "--json", "short.bin"});
    EXPECT_EQ(shownJson.out.substr(0, shownJson.out.find(",\"version\"")),
              "{\"file\":\"short.bin\",\"bytes\":1100,\"size\":\"1100 bytes; a module has 4096\"");

    const ToolRun rechecksummed =
        runTool(folder, {"rechecksum", "long.bin", "--family", "dsp", "-o", "out.bin"});
    EXPECT_EQ(rechecksummed.exitCode, 2);
    EXPECT_EQ(rechecksummed.err, "scandeck-tool: long.bin: 9096 bytes; a module has 4096\n");
    // A refused run must not leave an empty or partial output behind either.
    EXPECT_FALSE(std::filesystem::exists(folder.file("out.bin")));
}

// rechecksum writes only regular files: a FIFO, a folder or a device node given as OUT is
// refused with its name and stays what it was.
TEST(ScandeckTool, RechecksumRefusesAnOutputThatIsNoRegularFile) {
    TempFolder folder;
    writeBytes(folder.file("m.bin"), smallModule());
    // Opening a FIFO for writing normally blocks until a reader appears, so a tool that opened it
    // before checking its type would hang here.
    ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(folder.file("dir").c_str(), 0755), 0);
    struct Case {
        std::string out;
        mode_t type;
        std::string err;
    };
    std::vector<Case> cases = {
        {"pipe", S_IFIFO, "scandeck-tool: pipe: Is a named pipe, not a regular file\n"},
        {"dir", S_IFDIR, "scandeck-tool: dir: Is a directory\n"},
    };
    // The null device's numbers: harmless even if something were written to the node.
    const bool deviceMade =
        ::mknod(folder.file("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    // Making a device node needs a privilege that ordinary users lack, so this case joins the list
    // only where mknod succeeded.
    if (deviceMade) {
        cases.push_back(
            {"null", S_IFCHR, "scandeck-tool: null: Is a device, not a regular file\n"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        const ToolRun run =
            runTool(folder, {"rechecksum", "m.bin", "--family", "dsp", "-o", c.out});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        struct stat info {};
        // lstat does not follow links, so a node replaced by a link to something else would also
        // be noticed.
        ASSERT_EQ(::lstat(folder.file(c.out).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & S_IFMT, c.type);
        // The type alone would not reveal a device node replaced by another one, so its device
        // numbers are compared too.
        if (deviceMade && c.type == S_IFCHR) {
            EXPECT_EQ(info.st_rdev, ::makedev(1, 3));
        }
    }
    // m.bin, pipe and dir, plus null where it was made: no temporary output file may stay behind
    // after the refusals.
    EXPECT_EQ(folder.names().size(), deviceMade ? 4u : 3u);
    // The skip comes after the checks, so a failure in the FIFO or folder case is still reported.
    if (!deviceMade) {
        GTEST_SKIP() << "this process may not make device nodes; the FIFO and folder were checked";
    }
}

// Texts from files reach a terminal with their control characters escaped: the version text,
// descriptions and file names in the plain output and in errors. JSON has its own escapes.
TEST(ScandeckTool, TextsFromFilesAreEscapedForTheTerminal) {
    TempFolder folder;
    ModuleBuilder module;
    // ESC [ 2 J clears the screen, BEL rings; 0x98 is U+0098, a C1 control, in code page 1251.
    module.setVersion({0x1B, '[', '2', 'J', 0x07, 'O', 'K', 0x98})
        .setEntry(0, {0x0010, 0, 0, 0, 0, 0, 0, 0})
        .setEntry(1, {0x0000, 0, 0, 0, 0, 0, 0, 0})
        .checksum(CpuFamily::Dsp);
    // The file name carries an escape sequence of its own, because names are printed both in
    // listings and in front of results.
    const std::string name = "m\x1b[8m.bin";
    writeBytes(folder.file(name), module.bytes());
    // The literal is split before "1m" because a hex escape takes in every hex digit that follows
    // it. C2 9B is the UTF-8 form of U+009B, a C1 control that some terminals obey like ESC [.
    writeText(folder.file("cat.ini"), "[SELFSCAN TESTS]\r\n0010=Read\x1b]0;title\x07 \xC2\x9B"
                                      "1m scan\r\n");

    const ToolRun shown = runTool(folder, {"show", name, "--catalogue", "cat.ini"});
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_EQ(shown.out, "File: m\\x1b[8m.bin\n"
                         "Version: \\x1b[2J\\x07OK\\u0098\n"
                         "Header: 55AA 001A 0000 5B1B 4A32 4F07 984B\n"
                         "Rows: 2\n"
                         "PN#  ID   P1   P2   P3   P4   P5   P6   P7   Description\n"
                         "00   0010 0000 0000 0000 0000 0000 0000 0000 "
                         "Read\\x1b]0;title\\x07 \\u009b1m scan\n"
                         "01   0000 0000 0000 0000 0000 0000 0000 0000\n"
                         "Checksums: DSP in 8 of 8 sectors\n");

    const ToolRun json = runTool(folder, {"show", "--json", name, "--catalogue", "cat.ini"});
    EXPECT_EQ(json.out.substr(0, json.out.find(",\"header\"")),
              "{\"file\":\"m\\u001B[8m.bin\",\"bytes\":4096,"
              "\"version\":\"\\u001B[2J\\u0007OK\\u0098\"");
    EXPECT_NE(json.out.find("\"description\":\"Read\\u001B]0;title\\u0007 \\u009B1m scan\""),
              std::string::npos);

    // The byte FF is not valid UTF-8; in plain text it is shown as \xff, so the name can still be
    // told from others, whereas JSON replaces it.
    const ToolRun verified = runTool(folder, {"verify", name, "gone\x07\xFF.bin"});
    EXPECT_EQ(verified.out, "m\\x1b[8m.bin: Checksums: DSP in 8 of 8 sectors\n");
    EXPECT_EQ(verified.err, "scandeck-tool: gone\\x07\\xff.bin: No such file or directory\n");
}

// The program adds nothing to the library's runTool: every kind of command line, run both ways,
// ends with the same code and prints the same bytes to the same stream.
TEST(ScandeckTool, TheProgramPrintsWhatTheLibraryPrints) {
    TempFolder folder;
    writeBytes(folder.file("m.bin"), smallModule());
    writeBytes(folder.file("mixed.bin"), mixedModule());
    writeText(folder.file("cat.ini"), kCatalogue);
    writeText(folder.file("run.txt"), "50 A0 00 00 01 00 00 0000\n10 A0 00 00 01 00 00 0000\n");
    // The list mixes successes and refusals and leaves no output files: its only rechecksum names
    // an unknown family. Both runs of a line therefore start from the same folder.
    const std::vector<std::vector<std::string>> commandLines = {
        {},
        {"--help"},
        {"show", "--help"},
        {"frobnicate", "m.bin"},
        {"show", "m.bin", "--catalogue", "cat.ini"},
        {"show", "--json", "m.bin"},
        {"show", "gone\x1b[2J.bin"},
        {"verify", "m.bin", "mixed.bin", "gone.bin"},
        {"verify", "--json", "m.bin"},
        {"rechecksum", "m.bin", "--family", "z80", "-o", "out.bin"},
        {"report", "run.txt"},
        {"report", "--json", "run.txt", "--module", "m.bin"},
        {"report", "run.txt", "--catalogue", "cat.ini"},
        {"channels", "--bogus"},
        {"channels", "m.bin"},
        {"simulate"},
        {"simulate", "--help"},
        {"simulate", "--steps", "257"},
        {"simulate", "--scenario", "gone.txt"},
    };
    for (const auto& args : commandLines) {
        std::string shown;
        for (const std::string& arg : args) {
            // The joined arguments label a failure; the first command line is empty and so has an
            // empty label.
            shown += arg + ' ';
        }
        SCOPED_TRACE(shown);
        const ToolRun program = runTool(folder, args);
        // The in-process run changes this process's working folder for its duration, so relative
        // names resolve as they do for the child, and then restores it.
        const ToolRun library = runToolInProcess(folder, args);
        EXPECT_EQ(library.exitCode, program.exitCode);
        EXPECT_EQ(library.out, program.out);
        EXPECT_EQ(library.err, program.err);
        // Without this, two runs that both printed nothing would pass as equal.
        EXPECT_FALSE(program.out.empty() && program.err.empty()) << "every line prints something";
    }
    // Neither way of running may leave a file behind, and the files that catch the child's output
    // are removed after each run.
    EXPECT_EQ(folder.names(),
              (std::vector<std::string>{"cat.ini", "m.bin", "mixed.bin", "run.txt"}));
}

TEST(ToolArguments, TakesTheAllowedOptionsAndNamesWhatItRefuses) {
    const std::set<std::string> all = {"--json", "--catalogue", "--family",
                                       "-o",     "--module",    "--svg"};
    // A lone "-" counts as a file name. After "--" everything is a file, so "--svg" lands among
    // the files although it is an allowed option, and files keep their order around the options.
    const auto parsed = parseToolArguments(
        {"a.bin", "--json", "-o", "out.bin", "-", "--family", "dsp", "--", "--svg", "b.bin"}, all);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed->files, (std::vector<std::string>{"a.bin", "-", "--svg", "b.bin"}));
    EXPECT_TRUE(parsed->json);
    EXPECT_EQ(parsed->output, "out.bin");
    EXPECT_EQ(parsed->family, "dsp");
    // Options that were not given stay without a value, which differs from being given an empty
    // one.
    EXPECT_FALSE(parsed->svg.has_value());
    EXPECT_FALSE(parsed->catalogue.has_value());

    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // --svg is refused here only because this call's allowed set leaves it out; the message is the
    // same as for an option no command knows.
    const Case refused[] = {
        {{"a.bin", "--svg", "out.svg"}, "unknown option '--svg'"},
        {{"a.bin", "-x"}, "unknown option '-x'"},
        {{"a.bin", "--catalogue"}, "option '--catalogue' needs a value"},
    };
    for (const Case& c : refused) {
        const auto result = parseToolArguments(c.args, {"--json", "--catalogue"});
        ASSERT_FALSE(result.ok()) << c.error;
        EXPECT_EQ(result.error(), c.error);
    }
}
