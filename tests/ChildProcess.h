#pragma once

// Starting one of our programs as a child process for a test, on each system the tests run on.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_tool {

/// An environment variable set for the child only: name and value, none to unset it.
using EnvironmentEntry = std::pair<std::string, std::optional<std::string>>;

/// Runs `program` with `args` in the folder `folder`, with its standard output written to the
/// file `outPath`, its standard error to `errPath` and `environment` applied to its
/// environment, and waits for it. Gives its exit code; a signal (an abort, a crash) shows as
/// 128 and its number, as the shell shows it; -1 when it could not be started.
int runChildProcess(const std::string& program, const std::filesystem::path& folder,
                    const std::vector<std::string>& args,
                    const std::vector<EnvironmentEntry>& environment, const std::string& outPath,
                    const std::string& errPath);

} // namespace testing_tool
