#pragma once

#include "FileDescriptor.h"
#include "Result.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace scandeck {

/// How a started port helper's standard input and output are connected.
enum class HelperInput {
    Socket,  ///< both are one end of a socket pair; `io` is the other end
    Nothing, ///< standard input is /dev/null; `io` reads standard output, non-blocking
};

/// A started port helper: its process and our ends of its standard streams.
struct HelperChild {
    pid_t pid = -1;
    FileDescriptor io;     ///< see HelperInput
    FileDescriptor errors; ///< reads its standard error; non-blocking
};

/// Starts `command` (program path, then its arguments) with the default signal handling and an
/// empty signal mask. A failure says "cannot start the port helper PATH: " and why, and keeps
/// the error number of the step that failed (ENOENT for a missing program, for one).
Result<HelperChild> startHelper(const std::vector<std::string>& command, HelperInput input);

/// What came from a helper's stream until it ended, `limit` bytes came or `deadline` passed.
struct CollectedOutput {
    std::string text;
    bool ended = false;   ///< the stream reached its end
    bool tooLong = false; ///< more than `limit` bytes came
};

/// Reads `fd` as CollectedOutput describes; keeps the last `limit` bytes when more come.
CollectedOutput collectOutput(int fd, std::size_t limit,
                              std::chrono::steady_clock::time_point deadline);

/// Waits until `pid` ends or `deadline` passes, then kills it; returns its wait status and
/// whether it ended by itself.
struct ChildEnding {
    int status = 0;
    bool endedByItself = false;
};
ChildEnding endChild(pid_t pid, std::chrono::steady_clock::time_point deadline);

/// "exit status 3", "killed by signal 9": how a process with wait status `status` ended.
std::string describeEnding(int status);

/// The last line of `text` that holds more than blanks, without its line end.
std::string lastLine(std::string_view text);

} // namespace scandeck
