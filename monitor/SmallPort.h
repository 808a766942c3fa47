#pragma once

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
    std::chrono::milliseconds firstLine{2000};
    /// For the answer to one request.
    std::chrono::milliseconds answer{200};
    /// For the helper to exit by itself after CloseDriver closes its input.
    std::chrono::milliseconds exitGrace{100};
};

/// Port reader for the secondary channel (0x170-0x177) that asks the port helper over a socket
/// pair that is the helper's standard input and output.
/// The editor holds no I/O rights itself. A refusal, a missing or crashed helper, or an answer
/// that does not come in time ends the helper: from then on every read gives 0 at once, and
/// the reason is written to standard error once.
class TSmallPort : public PortReader {
public:
    /// A reader that will run `helperCommand` (program path, then its arguments).
    explicit TSmallPort(std::vector<std::string> helperCommand, SmallPortTimeouts timeouts = {});
    ~TSmallPort() override;
    TSmallPort(const TSmallPort&) = delete;
    TSmallPort& operator=(const TSmallPort&) = delete;

    /// Starts the helper without waiting for it; false only when it cannot be started.
    bool OpenDriver() override;
    /// Ends the helper: closes its input, waits briefly, then kills it.
    void CloseDriver() override;
    /// The byte at `port`; 0 outside the channel, without a serving helper, or on a failure.
    std::uint8_t ReadByte(std::uint16_t port) override;
    /// The Data word at the channel's first port; 0 at any other port or on a failure.
    std::uint16_t ReadWord(std::uint16_t port) override;

private:
    enum class State { Closed, Starting, Serving, Failed };

    bool ensureServing();
    bool awaitFirstLine();
    bool request(char kind, std::uint8_t offset, std::uint8_t* answer, std::size_t size);
    void fail(const std::string& reason);
    void endHelper(std::chrono::milliseconds grace);

    std::vector<std::string> m_command;
    SmallPortTimeouts m_timeouts;
    State m_state = State::Closed;
    pid_t m_pid = -1;
    int m_socket = -1; ///< our end of the helper's standard input and output
};

} // namespace scandeck
