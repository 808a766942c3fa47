#pragma once

#include "FileDescriptor.h"
#include "PortAccess.h"
#include "PortProtocol.h"
#include "PortReader.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace scandeck {

/// How long the editor waits for the port helper; every wait is bounded so a read never hangs.
struct SmallPortTimeouts {
    /// For the helper's first line, counted from the first read after OpenDriver.
    std::chrono::milliseconds firstLine = portprotocol::kFirstLineWait;
    /// For the answer to one request.
    std::chrono::milliseconds answer = portprotocol::kAnswerWait;
    /// For the helper to exit by itself, after CloseDriver closes its input or after it ended
    /// its side, and for its last words on standard error.
    std::chrono::milliseconds exitGrace = portprotocol::kExitGrace;
};

/// Port reader that asks the port helper over a socket pair that is the helper's standard input
/// and output. The helper serves one channel; its registers are read as ports 0x170-0x177
/// whichever command block it serves, since the protocol's offsets are relative.
/// The editor holds no I/O rights itself. A refusal, a missing or crashed helper, a helper that
/// stops serving, or an answer that does not come in time ends the helper: from then on every
/// read gives 0 at once, accessStatus() says why, and the reason is written to standard error
/// once. The helper's standard error is read (a bounded amount) for its last words.
class TSmallPort : public PortReader {
public:
    /// A reader that will run `helperCommand` (program path, then its arguments).
    explicit TSmallPort(std::vector<std::string> helperCommand, SmallPortTimeouts timeouts = {});
    ~TSmallPort() override;
    TSmallPort(const TSmallPort&) = delete;
    TSmallPort& operator=(const TSmallPort&) = delete;

    /// The command that the next OpenDriver runs.
    void setHelperCommand(std::vector<std::string> helperCommand);

    /// Starts the helper anew without waiting for it; false only when it cannot be started.
    bool OpenDriver() override;
    /// Ends the helper: closes its input, waits briefly, then kills it.
    void CloseDriver() override;
    /// The byte at `port`; 0 outside the channel, without a serving helper, or on a failure.
    std::uint8_t ReadByte(std::uint16_t port) override;
    /// The Data word at the channel's first port; 0 at any other port or on a failure.
    std::uint16_t ReadWord(std::uint16_t port) override;
    /// Starting until the helper's first line has been read, then On or Off.
    PortAccessStatus accessStatus() const override;

private:
    enum class State { Closed, Starting, Serving, Failed };

    bool ensureServing();
    bool awaitFirstLine();
    bool request(char kind, std::uint8_t offset, std::uint8_t* answer, std::size_t size);
    /// Ends the helper and turns access off; `helperEnded` when the helper ended its side
    /// itself, so that it gets time to exit and its exit status is part of the reason.
    void fail(AccessOffCause cause, const std::string& reason, bool helperEnded);
    void endHelper(std::chrono::milliseconds grace);

    std::vector<std::string> m_command;
    SmallPortTimeouts m_timeouts;
    State m_state = State::Closed;
    AccessOffCause m_cause = AccessOffCause::Broken;
    std::string m_reason; ///< why access is off, escaped
    pid_t m_pid = -1;
    FileDescriptor m_socket; ///< our end of the helper's standard input and output
    FileDescriptor m_errors; ///< the helper's standard error
};

} // namespace scandeck
