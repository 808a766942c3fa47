// The editor's command line, taken before anything needs a display: the real program is run
// with no display at all. Every run that could get as far as the window is given --simulate,
// so no run starts a port helper.

#include "TempFolder.h"
#include "ToolRun.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testing_files::TempFolder;
using testing_tool::EnvironmentEntry;
using testing_tool::ToolRun;

const std::vector<EnvironmentEntry> kNoDisplay = {{"DISPLAY", std::nullopt},
                                                  {"WAYLAND_DISPLAY", std::nullopt},
                                                  {"QT_QPA_PLATFORM", std::nullopt}};

ToolRun runEditor(const TempFolder& folder, const std::vector<std::string>& args) {
    return testing_tool::runProgram(SCANDECK_EDITOR_PATH, folder, args, kNoDisplay);
}

TEST(EditorCommandLine, IsTakenBeforeTheDisplayIsNeeded) {
    TempFolder folder;
    folder.write("ready.txt", "50 A0 00 00 01 00 00 0000\n");
    folder.write("cut.txt", "50 A0 00 00 01 00 00 0000\n10 A0 00\n");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out; // the start of standard output
        std::string err; // all of standard error
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: scandeck [options] [FILE]\n", ""},
        {{"-h"}, 0, "Usage: scandeck [options] [FILE]\n", ""},
        {{"--version"}, 0, "scandeck " SCANDECK_VERSION "\n", ""},
        {{"--bogus"}, 1, "", "scandeck: Unknown option 'bogus'.\n"},
        {{"--record"}, 1, "", "scandeck: Missing value after '--record'.\n"},
        {{"--simulate", "gone.txt"},
         1,
         "",
         "scandeck: --simulate: gone.txt: No such file or directory\n"},
        {{"--simulate", "cut.txt"},
         1,
         "",
         "scandeck: --simulate: cut.txt: line 2: expected 8 values, found 3\n"},
        {{"one.bin", "two.bin"},
         1,
         "",
         "scandeck: unexpected argument \"two.bin\": the editor opens one module\n"},
        {{"--simulate", "ready.txt", "--channel", "0000:00:01.1/1"},
         1,
         "",
         "scandeck: --simulate and --channel exclude each other: the simulated drive is on no "
         "channel\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
        const ToolRun run = runEditor(folder, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out.substr(0, c.out.size()), c.out);
        EXPECT_EQ(run.err, c.err);
    }
    const ToolRun help = runEditor(folder, {"--help"});
    for (const char* option : {"--channel <ID>", "--record <FILE>", "--simulate <SCENARIO>"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(help.out.find("-platform"), std::string::npos) << "Qt's own options stay hidden";
}

// Qt would abort with its platform message and a core dump; the editor says it in one line.
TEST(EditorCommandLine, WithoutADisplayTheEditorSaysSoInOneLine) {
    TempFolder folder;
    folder.write("ready.txt", "50 A0 00 00 01 00 00 0000\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--simulate", "ready.txt"},
          std::vector<std::string>{"-style", "fusion", "--simulate", "ready.txt"}}) {
        SCOPED_TRACE(args.front());
        const ToolRun run = runEditor(folder, args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("scandeck: cannot open a display to show the window on (DISPLAY "
                                "is not set): ",
                                0),
                  0u)
            << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    }
}

} // namespace
