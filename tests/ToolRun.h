#pragma once

// Runs scandeck-tool (SCANDECK_TOOL_PATH) or another of our programs as a child process, or the
// tools library's runTool in this process, and catches what it prints.

#include "ChildProcess.h"
#include "TempFolder.h"
#include "ToolCommands.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace testing_tool {

/// How a run of the tool ended and what it printed.
struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

/// The whole content of `path` as text.
inline std::string textOf(const std::string& path) {
    const auto bytes = testing_files::readBytes(path);
    return {bytes.begin(), bytes.end()};
}

/// Runs `program` in `folder` with its output streams caught in files there, and `environment`
/// applied to its environment.
inline ToolRun runProgram(const std::string& program, const testing_files::TempFolder& folder,
                          const std::vector<std::string>& args,
                          const std::vector<EnvironmentEntry>& environment = {}) {
    const std::string outPath = folder.file(".stdout");
    const std::string errPath = folder.file(".stderr");
    ToolRun run;
    run.exitCode = runChildProcess(program, folder.path(), args, environment, outPath, errPath);
    run.out = textOf(outPath);
    run.err = textOf(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return run;
}

/// Runs the tool in `folder` with its output streams caught in files there, and `environment`
/// applied to its environment.
inline ToolRun runTool(const testing_files::TempFolder& folder,
                       const std::vector<std::string>& args,
                       const std::vector<EnvironmentEntry>& environment = {}) {
    return runProgram(SCANDECK_TOOL_PATH, folder, args, environment);
}

/// Runs the tools library in this process as runTool would run the program in `folder`: the
/// working folder is `folder` for the run and is given back after it.
inline ToolRun runToolInProcess(const testing_files::TempFolder& folder,
                                const std::vector<std::string>& args) {
    struct InFolder {
        explicit InFolder(const std::filesystem::path& path)
            : previous(std::filesystem::current_path()) {
            std::filesystem::current_path(path);
        }
        ~InFolder() { std::filesystem::current_path(previous); }
        InFolder(const InFolder&) = delete;
        InFolder& operator=(const InFolder&) = delete;
        std::filesystem::path previous;
    };
    const InFolder inFolder(folder.path());
    std::ostringstream out;
    std::ostringstream err;
    ToolRun run;
    run.exitCode = scandeck::runTool(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

} // namespace testing_tool
