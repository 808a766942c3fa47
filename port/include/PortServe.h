#pragma once

#include "BoundedWrite.h"
#include "PortProtocol.h"
#include "PortSource.h"
#include "Result.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace scandeck {

/// Why the request loop ended.
enum class ServeEnd {
    EndOfInput,   ///< the reader closed its end (a request cut short counts as the end)
    BadRequest,   ///< a request of an unknown kind or an offset outside the protocol
    OutputFailed, ///< an answer could not be written, or the reader took none within the bound
    ChannelLost,  ///< a check found the channel taken or could not be completed
    ReadFailed,   ///< the source could not read a register
};

/// The end of the request loop, with the reason for ChannelLost and ReadFailed.
struct ServeOutcome {
    ServeEnd end = ServeEnd::EndOfInput;
    std::string reason;
};

/// The steady clock, or a test's.
using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

/// How the request loop keeps its knowledge of the channel fresh: no register is read while the
/// last completed check began longer ago than `maxAge`; such a read waits for a new check.
/// While no request is waiting, the loop checks again once the last check is `refreshAge` old,
/// so that at the editor's pace a poll rarely has to wait for a check, and a channel that has
/// been taken ends the loop before the next request.
/// `passed` hears of every check that passed, the caller's first one included, before a register
/// is read on it: the helper arms there the timer that ends it should it be held up past a
/// check's life, whatever happens to the process in between.
struct ChannelRecheck {
    std::function<Status()> check; ///< a failure is the reason to stop; none: never checked
    /// Called with the start of each passed check; a failure is the reason to stop.
    std::function<Status(std::chrono::steady_clock::time_point)> passed;
    SteadyNow now = std::chrono::steady_clock::now;  ///< the clock that ages the checks
    std::chrono::steady_clock::time_point lastCheck; ///< when the last completed check began
    std::chrono::steady_clock::duration maxAge = portprotocol::kCheckMaxAge;         ///< the limit
    std::chrono::steady_clock::duration refreshAge = portprotocol::kCheckRefreshAge; ///< idle
};

/// Answers requests read from `inFd` on `outFd` with values from `source` until the input ends,
/// a request breaks the protocol, or `recheck` finds the channel no longer free, whether on a
/// request or while waiting for one. Once a check fails nothing more is written. The caller has
/// written the first line already.
ServeOutcome servePortRequests(int inFd, int outFd, PortSource& source, ChannelRecheck& recheck,
                               const OutputCalls& calls = {});

/// The same loop without checks, for the stand-ins that serve a simulated drive.
ServeEnd servePortRequests(int inFd, int outFd, PortSource& source);

} // namespace scandeck
