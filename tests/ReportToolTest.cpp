// scandeck-tool report on made-up records: the text a technician reads, the JSON, the timeline
// file and the refusals.

#include "ModuleBuilder.h"
#include "RecordedPolls.h"
#include "ShownBackslash.h"
#include "TempFolder.h"
#include "ToolRun.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testing_files::TempFolder;
using testing_files::writeBytes;
using testing_files::writeText;
using testing_modules::ModuleBuilder;
using testing_records::Poll;
using testing_records::recordText;
using testing_tool::runTool;
using testing_tool::ToolRun;

// Two self-scans: one seen from ready to ready with a busy poll and an error inside, and one
// still running when the record ends, at a step the module does not have.
const std::vector<Poll> kRun = {
    {0x50, 0, 0, 0},          {0x10, 0, 0, 1000}, {0x10, 0, 0, 2000},  {0x10, 1, 0x04, 3000},
    {0x90, 0x33, 0x04, 4000}, {0x10, 1, 0, 5500}, {0x10, 2, 0, 6000},  {0x51, 0, 0, 7250},
    {0x50, 0, 0, 8000},       {0x10, 0, 0, 9000}, {0x10, 5, 0, 10000},
};

// Three rows: a test, a no-operation step and the terminator.
std::vector<std::uint8_t> threeRowModule() {
    // A row's index is the step number that a poll carries, and its first value is the ID the
    // report prints: step 01 leads to row 1 and so to 00F5. Only rows 0 to 2 exist, so step 05 of
    // kRun finds none.
    ModuleBuilder module;
    module.setHeaderWord(2, 0x0003)
        .setEntry(0, {0x0010, 1, 2, 3, 4, 5, 6, 7})
        .setEntry(1, {0x00F5, 0, 0, 0, 0, 0, 0, 0})
        .setEntry(2, {0x0000, 0, 0, 0, 0, 0, 0, 0});
    return module.checksum(scandeck::CpuFamily::Dsp).bytes();
}

// Each test runs on a fresh fixture object, so SetUp writes the record, the module and the
// catalogue anew for it. Tests that need another record add it to the same folder.
class ReportTool : public ::testing::Test {
protected:
    void SetUp() override {
        writeText(folder.file("run.txt"), recordText(kRun));
        writeBytes(folder.file("m.bin"), threeRowModule());
        // The name of 0010 holds a raw escape byte, which the report must print as the four
        // characters \x1b, or the name could recolour the reader's terminal. 0000 has no name
        // here, so its line in the report ends after the ID.
        writeText(folder.file("cat.ini"),
                  "[SELFSCAN TESTS]\r\n0010=Read \x1B[31mscan\r\n00F5=No operation\r\n");
    }
    TempFolder folder;
};

TEST_F(ReportTool, PrintsEachSelfScanWithItsStepsAndTheErrorChanges) {
    // The first self-scan starts at the first 10 after a 50, at 1000 ms, and ends at the 51 at
    // 7250 ms: 6.250 s. Step 01 lasts from 3000 to 6000 ms, because the busy poll at 4000 ms
    // (Status 90) neither ends it nor adds its own 33 as a step.
    const ToolRun run =
        runTool(folder, {"report", "run.txt", "--module", "m.bin", "--catalogue", "cat.ini"});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);
    // Self-scan 2 has no end, so its length is a lower bound, measured to the last poll: 10000 -
    // 9000 ms. Step 05 first shows in that last poll and so has run for 0 ms; without a row in the
    // module its ID is dashes.
    EXPECT_EQ(run.out,
              "Record: run.txt\n"
              "Polls: 11, 2025-03-14 09:00:00.000 to 2025-03-14 09:00:10.000 (0:00:10.000)\n"
              "Self-scan 1: started 2025-03-14 09:00:01.000, ended 2025-03-14 09:00:07.250, "
              "ran 0:00:06.250\n"
              "  Ended with Status 51 (DRDY DSC ERR) and Error 00\n"
              "  Step  Started                  Ran for      ID    Description\n"
              "  00    2025-03-14 09:00:01.000  0:00:02.000  0010  Read \\x1b[31mscan\n"
              "  01    2025-03-14 09:00:03.000  0:00:03.000  00F5  No operation\n"
              "  02    2025-03-14 09:00:06.000  0:00:01.250  0000\n"
              "Self-scan 2: started 2025-03-14 09:00:09.000, still running at the last poll, "
              "2025-03-14 09:00:10.000, ran at least 0:00:01.000\n"
              "  Step  Started                  Ran for      ID    Description\n"
              "  00    2025-03-14 09:00:09.000  0:00:01.000  0010  Read \\x1b[31mscan\n"
              "  05    2025-03-14 09:00:10.000  0:00:00.000  ----  (not in the module)\n"
              "Error register: 00 at the first poll\n"
              "  2025-03-14 09:00:03.000  00 -> 04  step 01  ABRT\n"
              "  2025-03-14 09:00:05.500  04 -> 00  step 01\n");
}

TEST_F(ReportTool, WithoutAModuleThereAreStepsButNoNames) {
    // These polls give no times, so recordText puts them at 0 and 1000 ms. The first is already
    // running: the start was not seen, and the length can only be "at least".
    writeText(folder.file("short.txt"), recordText({{0x10, 3, 0x10}, {0x50, 0, 0x10}}));
    const ToolRun run = runTool(folder, {"report", "short.txt"});
    EXPECT_EQ(run.exitCode, 0);
    // Without a module the ID and Description columns go altogether instead of standing empty.
    // Error is 10 in both polls, so one "throughout" line replaces the list of changes.
    EXPECT_EQ(run.out,
              "Record: short.txt\n"
              "Polls: 2, 2025-03-14 09:00:00.000 to 2025-03-14 09:00:01.000 (0:00:01.000)\n"
              "Self-scan 1: running at the first poll, 2025-03-14 09:00:00.000, ended "
              "2025-03-14 09:00:01.000, ran at least 0:00:01.000\n"
              "  Ended with Status 50 (DRDY DSC) and Error 10 (IDNF)\n"
              "  Step  Started                  Ran for\n"
              "  03    2025-03-14 09:00:00.000  0:00:01.000\n"
              "Error register: 10 (IDNF) throughout\n");
}

TEST_F(ReportTool, JsonGivesTheRecordsTimesAndMilliseconds) {
    writeText(folder.file("short.txt"), recordText({{0x50}, {0x10, 0}, {0x10, 1}, {0x50, 0, 1}}));
    const ToolRun run = runTool(folder, {"report", "--json", "short.txt", "--module", "m.bin"});
    EXPECT_EQ(run.exitCode, 0);
    // Times keep the record's +01:00 here, which the text report leaves out. The module alone
    // supplies the IDs, so without a catalogue the descriptions are empty strings. The Error
    // change falls on the ready poll at 3 s, when no step is running, hence the null step; lists
    // with nothing in them are still written as [].
    EXPECT_EQ(run.out,
              "{\"record\":\"short.txt\",\"polls\":4,\"first\":\"2025-03-14T09:00:00.000+01:00\","
              "\"last\":\"2025-03-14T09:00:03.000+01:00\",\"durationMs\":3000,\"selfScans\":["
              "{\"started\":\"2025-03-14T09:00:01.000+01:00\",\"startSeen\":true,"
              "\"ended\":\"2025-03-14T09:00:03.000+01:00\",\"endSeen\":true,\"editorClosed\":false,"
              "\"channelSwitched\":false,\"endStatus\":\"50\","
              "\"endError\":\"01\",\"durationMs\":2000,"
              "\"steps\":[{\"step\":\"00\",\"started\":\"2025-03-14T09:00:01.000+01:00\","
              "\"durationMs\":1000,\"id\":\"0010\",\"description\":\"\"},"
              "{\"step\":\"01\",\"started\":\"2025-03-14T09:00:02.000+01:00\","
              "\"durationMs\":1000,\"id\":\"00F5\",\"description\":\"\"}]}],\"gaps\":[],"
              "\"channelSwitches\":[],\"errorRegister\":{\"first\":\"00\",\"changes\":[{\"time\":"
              "\"2025-03-14T09:00:03.000+01:00\",\"from\":\"00\",\"to\":\"01\",\"bits\":\"AMNF\","
              "\"step\":null}]}}\n");
}

TEST_F(ReportTool, WritesTheTimelineBesideTheReport) {
    // The option adds a file and takes nothing from standard output, where the text report must
    // still appear.
    const ToolRun run = runTool(folder, {"report", "run.txt", "--svg", "run.svg"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.substr(0, 16), "Record: run.txt\n");
    const std::string svg = testing_tool::textOf(folder.file("run.svg"));
    // 38 is the length of the XML declaration. On a shorter file substr returns what there is, so
    // the comparison fails without an exception.
    EXPECT_EQ(svg.substr(0, 38), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_NE(svg.find("<title>run.txt</title>"), std::string::npos);
}

TEST_F(ReportTool, RefusesWhatItCannotReport) {
    // These lines are well-formed polls without a time, which the report refuses because it has
    // nothing to measure from.
    writeText(folder.file("scenario.txt"),
              "50 A0 00 00 01 00 00 0000\n10 A0 00 00 01 00 00 0000\n");
    writeText(folder.file("bad.txt"), "2025-03-14T09:00:00.000+01:00 50 00\n");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // Each err is the whole of standard error, compared exactly. Control bytes in a file name must
    // come out escaped there too, as in the first name with 1B.
    const std::vector<Case> cases = {
        {{"report"}, "scandeck-tool: report needs exactly one FILE\n"},
        {{"report", "gone\x1B[2J.txt"},
         "scandeck-tool: gone\\x1b[2J.txt: No such file or directory\n"},
        {{"report", "gone\\run.txt"},
         std::string("scandeck-tool: gone") + testing_tool::shownBackslash() +
             "run.txt: No such file or directory\n"},
        {{"report", "bad.txt"},
         "scandeck-tool: bad.txt: line 1: expected 8 values after the time, found 2\n"},
        {{"report", "scenario.txt"}, "scandeck-tool: scenario.txt: line 1: the poll has no time\n"},
        {{"report", "run.txt", "--catalogue", "cat.ini"},
         "scandeck-tool: report: --catalogue names the steps of a --module, and none is given\n"},
        {{"report", "run.txt", "--module", "run.txt"},
         "scandeck-tool: run.txt: not a script module (it does not begin with AA 55 1A 00)\n"},
        {{"report", "run.txt", "--svg", "gone/run.svg"},
         "scandeck-tool: gone/run.svg: No such file or directory\n"},
        {{"report", "run.txt", "--family", "dsp"},
         "scandeck-tool: report: unknown option '--family'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        const ToolRun run = runTool(folder, c.args);
        EXPECT_EQ(run.exitCode, 2);
        // A refusal leaves standard output empty. This holds even where only the timeline's folder
        // is missing, so the report must not be printed before the timeline file has been dealt
        // with.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }
}

} // namespace
