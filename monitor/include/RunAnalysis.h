#pragma once

#include "TaskFile.h"

#include <cstdint>
#include <optional>
#include <string>

namespace scandeck {

/// What the run analysis carries from one poll to the next, besides the previous status byte
/// (the window's PrevState, which switching monitoring off sets back to 0).
struct RunState {
    /// Whether a self-scan is open: from the poll that shows it running until its end is seen
    /// or the next one starts.
    bool open = false;
    /// The last step that the open self-scan showed running.
    std::optional<std::uint8_t> step;
    /// The Error register at the last poll; none before the first.
    std::optional<std::uint8_t> error;
};

/// A change of the Error register from the last poll to this one.
struct ErrorRegisterChange {
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    /// The step of the self-scan that the change came in; none outside a self-scan. The poll
    /// that ends a self-scan is outside it: the end's Error is told with the end.
    std::optional<std::uint8_t> step;
};

/// What one poll shows of the drive's self-scan. The window's monitor logs from it and the
/// report of a record is built from it, so the two always agree.
struct PollFindings {
    /// The status changed from ready to running (exactly 0x10): a self-scan starts.
    bool started = false;
    /// The status changed from running back to ready: the self-scan ends with `endStatus` and
    /// `endError`.
    bool ended = false;
    /// A self-scan opens at this poll without the change from ready: the drive was running when
    /// monitoring began, or came to running from a status that is not ready.
    bool foundRunning = false;
    /// The open self-scan is over without its end seen: the next one starts at this poll.
    bool overtaken = false;
    /// The step the poll shows running: its Sector Count, when its status is exactly 0x10 and a
    /// self-scan is open.
    std::optional<std::uint8_t> step;
    /// Whether `step` differs from the step the self-scan showed before.
    bool newStep = false;
    /// The Error register, when it differs from the last poll's.
    std::optional<ErrorRegisterChange> errorChange;
    /// Status and Error of the poll that ends the self-scan; meaningful when `ended`.
    std::uint8_t endStatus = 0;
    std::uint8_t endError = 0;
};

/// The one rule for a self-scan's start, end, steps and errors: the findings of a poll that read
/// `registers`, after a poll whose status was `prevStatus` (0 for the first poll after monitoring
/// was switched on). Updates `state` for the next poll.
PollFindings analysePoll(std::uint8_t prevStatus, const RegisterRow& registers, RunState& state);

/// The log's line when a self-scan's Error register changes: "Error 04 (ABRT) at step 06, ID
/// 0010"; `id` is the step's ID text in the script, left out when empty.
std::string errorChangeLine(const ErrorRegisterChange& change, const std::string& id);

/// How a self-scan ended: "ready with no error" for Status 50 and Error 00, otherwise "with
/// Status 51 (DRDY DSC ERR) and Error 04 (ABRT)".
std::string selfScanEndVerdict(std::uint8_t status, std::uint8_t error);

/// The log's line after the end line: "Self-scan ended " and the verdict.
std::string selfScanEndLine(std::uint8_t status, std::uint8_t error);

} // namespace scandeck
