#pragma once

// Runs scandeck-tool (SCANDECK_TOOL_PATH) or another of our programs as a child process, or the
// tools library's runTool in this process, and catches what it prints.

#include "TempFolder.h"
#include "ToolCommands.h"

#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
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

/// An environment variable set for the child only: name and value, none to unset it.
using EnvironmentEntry = std::pair<std::string, std::optional<std::string>>;

/// Runs `program` in `folder` with its output streams caught in files there, and `environment`
/// applied to its environment.
inline ToolRun runProgram(const std::string& program, const testing_files::TempFolder& folder,
                          const std::vector<std::string>& args,
                          const std::vector<EnvironmentEntry>& environment = {}) {
    const std::string outPath = folder.file(".stdout");
    const std::string errPath = folder.file(".stderr");
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
            ::chdir(folder.path().c_str()) != 0) {
            ::_exit(127);
        }
        for (const auto& [name, value] : environment) {
            if ((value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str())) !=
                0) {
                ::_exit(127);
            }
        }
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ToolRun run;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
        // A signal (an abort, a crash) shows as 128 and its number, as the shell shows it.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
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
    run.exitCode = ::runTool(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

} // namespace testing_tool
