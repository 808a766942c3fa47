#include "RunAnalysis.h"

#include "RegisterBits.h"
#include "StatusByte.h"
#include "WordText.h"

namespace scandeck {
namespace {

std::uint8_t byteAt(const RegisterRow& registers, std::uint16_t offset) {
    return static_cast<std::uint8_t>(registers[offset] & 0xFFu);
}

// "04 (ABRT)", or "00" with no bit set.
std::string withBitNames(std::uint8_t value, const std::string& names) {
    return names.empty() ? byteToText(value) : byteToText(value) + " (" + names + ")";
}

} // namespace

PollFindings analysePoll(std::uint8_t prevStatus, const RegisterRow& registers, RunState& state) {
    const std::uint8_t status = byteAt(registers, taskfile::kStatus);
    const std::uint8_t error = byteAt(registers, taskfile::kError);
    PollFindings found;

    if (prevStatus == kStatusRunning && isReadyStatus(status)) {
        found.ended = true;
        found.endStatus = status;
        found.endError = error;
        state.open = false;
    }
    // Any poll that shows the drive running after another status opens a self-scan, unless one
    // is open; a change from ready is a start seen, and it begins a new one in any case.
    if (status == kStatusRunning && prevStatus != kStatusRunning) {
        found.started = isReadyStatus(prevStatus);
        if (state.open && found.started) {
            found.overtaken = true;
            state.open = false;
        }
        if (!state.open) {
            found.foundRunning = !found.started;
            state.open = true;
            state.step.reset();
        }
    }
    // Only a poll that shows the drive running tells its step; a busy one leaves the step on.
    if (state.open && status == kStatusRunning) {
        const std::uint8_t step = byteAt(registers, taskfile::kSectorCount);
        found.step = step;
        found.newStep = state.step != step;
        state.step = step;
    }

    if (state.error && *state.error != error) {
        found.errorChange = ErrorRegisterChange{*state.error, error, std::nullopt};
        if (state.open) {
            found.errorChange->step = state.step;
        }
    }
    state.error = error;
    return found;
}

std::string errorChangeLine(const ErrorRegisterChange& change, const std::string& id) {
    std::string line = "Error " + withBitNames(change.to, errorBitNames(change.to));
    if (change.step) {
        line += " at step " + byteToText(*change.step);
        if (!id.empty()) {
            line += ", ID " + id;
        }
    }
    return line;
}

std::string selfScanEndVerdict(std::uint8_t status, std::uint8_t error) {
    if (status == kStatusReady && error == 0) {
        return "ready with no error";
    }
    return "with Status " + withBitNames(status, statusBitNames(status)) + " and Error " +
           withBitNames(error, errorBitNames(error));
}

std::string selfScanEndLine(std::uint8_t status, std::uint8_t error) {
    return "Self-scan ended " + selfScanEndVerdict(status, error);
}

} // namespace scandeck
