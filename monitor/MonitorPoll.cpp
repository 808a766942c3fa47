/*
 * Makes one poll of a channel's registers and turns the readings into a PollResult. runPoll reads
 * the registers first, filling the box texts as it goes, then hands the raw values and the
 * previous status to analysePoll. Its findings become log lines, while the sound depends on the
 * two status bytes and the list selection on the step. State that outlasts the poll is reached
 * through the references in MonitorFields, so passing that struct by value still updates the
 * caller's fields.
 */
#include "MonitorPoll.h"

#include "TaskFile.h"
#include "WordText.h"

namespace scandeck {
namespace {

void logStartAndEnd(const PollFindings& found, PollResult& result) {
    if (found.started) {
        result.logMessages.emplace_back("Selfscan running!");
    }
    if (found.ended) {
        result.logMessages.emplace_back("Selfscan has interrupted or has ended!");
        result.logMessages.push_back(selfScanEndLine(found.endStatus, found.endError));
    }
}

// A change without a step is not logged. A step beyond the table still is, with an empty ID,
// because subText is asked only for rows that exist.
void logErrorChange(const PollFindings& found, const ScriptTable& table, PollResult& result) {
    if (!found.errorChange || !found.errorChange->step) {
        return;
    }
    const std::uint8_t step = *found.errorChange->step;
    const std::string id = step < table.rowCount() ? table.subText(step, ScriptRow::kId) : "";
    result.logMessages.push_back(errorChangeLine(*found.errorChange, id));
}

// Takes both status values because a sound marks a transition: a status that stays at
// kStatusRunning does not start StartSelf.wav again at each poll.
void chooseSound(std::uint8_t curState, std::uint8_t prevState, bool enSnd, PollResult& result) {
    // The sounds compare the exact values, so 0xD0 after a run ends the scan silently.
    const bool changed = curState != prevState;
    if (changed && enSnd && curState == kStatusReady) {
        result.sound = "EndSelf.wav";
    }
    if (changed && enSnd && curState == kStatusRunning) {
        result.sound = "StartSelf.wav";
    }
}

void followStep(std::uint8_t step, const ScriptTable& table, MonitorFields fields,
                PollResult& result) {
    result.labStep = byteToText(step);
    result.selection = SelectionAction::Clear;
    if (table.empty()) {
        result.untickCurTest = true;
        return;
    }
    // The Clear set above stands here: with 5 rows, step 7 leaves nothing selected, while step 4
    // selects the last row.
    if (step >= table.rowCount()) {
        return;
    }
    result.selection = SelectionAction::Select;
    result.selectIndex = step;
    // Keeps the log to one line per step: step 3 read in ten running polls after step 2 is
    // announced once. Outside kStatusRunning prevStep is left alone, so a new step can still be
    // announced when the run is seen.
    if (step == fields.prevStep || fields.curState != kStatusRunning) {
        return;
    }
    fields.prevStep = step;
    result.logMessages.push_back("Test " + byteToText(step) +
                                 " (ID = " + table.subText(step, ScriptRow::kId) + ", " +
                                 table.subText(step, ScriptRow::kDescription) + ") running.");
}

} // namespace

PollResult runPoll(PortReader& port, std::int32_t basePort, const PollSwitches& switches,
                   const ScriptTable& table, MonitorFields fields) {
    using namespace taskfile;
    PollResult result;
    const auto readByte = [&](std::uint16_t offset) {
        const std::uint8_t value = port.ReadByte(portOf(basePort, offset));
        result.registers[offset] = value;
        return value;
    };

    fields.curState = readByte(kStatus);
    // Copied before the next line overwrites the field, as analysePoll and chooseSound both need
    // the status of the poll before.
    const std::uint8_t prevState = fields.prevState;
    fields.prevState = fields.curState;
    result.boxes.push_back({RegisterBox::WinState, byteToText(fields.curState)});
    result.stateBitNames = statusBitNames(fields.curState);

    result.boxes.push_back({RegisterBox::WinEmpty, byteToText(readByte(kDriveHead))});
    result.boxes.push_back({RegisterBox::WinCH, byteToText(readByte(kCylinderHigh))});
    result.boxes.push_back({RegisterBox::WinCL, byteToText(readByte(kCylinderLow))});
    result.boxes.push_back({RegisterBox::WinTest, byteToText(readByte(kSectorNumber))});

    const std::uint8_t step = readByte(kSectorCount);
    result.boxes.push_back({RegisterBox::WinStep, byteToText(step)});

    const std::uint8_t error = readByte(kError);
    result.boxes.push_back({RegisterBox::WinErr, byteToText(error)});
    result.errorBitNames = errorBitNames(error);

    if (switches.checkData) {
        result.registers[kData] = port.ReadWord(portOf(basePort, kData));
        result.boxes.push_back({RegisterBox::WinData, wordToText(result.registers[kData])});
    }

    // The registers that the analysis needs are read by now, so it comes after the reads.
    const PollFindings found = analysePoll(prevState, result.registers, fields.run);
    logStartAndEnd(found, result);
    chooseSound(fields.curState, prevState, switches.enSnd, result);
    if (switches.curTest) {
        followStep(step, table, fields, result);
    }
    logErrorChange(found, table, result);
    return result;
}

} // namespace scandeck
