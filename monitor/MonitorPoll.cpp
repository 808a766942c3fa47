#include "MonitorPoll.h"

#include "TaskFile.h"
#include "WordText.h"

#include <array>

namespace scandeck {
namespace {

using BitNames = std::array<const char*, 8>;

// Bit 7 first, as the ATA register layouts list them.
constexpr BitNames kStatusBits = {"BSY", "DRDY", "DF", "DSC", "DRQ", "CORR", "IDX", "ERR"};
constexpr BitNames kErrorBits = {"BBK", "UNC", "MC", "IDNF", "MCR", "ABRT", "TK0NF", "AMNF"};

std::string namesOfSetBits(std::uint8_t value, const BitNames& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto mask = static_cast<unsigned>(0x80u >> i);
        if ((value & mask) != 0) {
            if (!out.empty()) {
                out += ' ';
            }
            out += names[i];
        }
    }
    return out;
}

void recogniseState(std::uint8_t curState, std::uint8_t prevState, bool enSnd, PollResult& result) {
    if (curState == kStatusRunning && isReadyStatus(prevState)) {
        result.logMessages.emplace_back("Selfscan running!");
    }
    if (prevState == kStatusRunning && isReadyStatus(curState)) {
        result.logMessages.emplace_back("Selfscan has interrupted or has ended!");
    }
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
    if (step >= table.rowCount()) {
        return;
    }
    result.selection = SelectionAction::Select;
    result.selectIndex = step;
    if (step == fields.prevStep || fields.curState != kStatusRunning) {
        return;
    }
    fields.prevStep = step;
    result.logMessages.push_back("Test " + byteToText(step) +
                                 " (ID = " + table.subText(step, ScriptRow::kId) + ", " +
                                 table.subText(step, ScriptRow::kDescription) + ") running.");
}

} // namespace

std::string statusBitNames(std::uint8_t status) {
    return namesOfSetBits(status, kStatusBits);
}

std::string errorBitNames(std::uint8_t error) {
    return namesOfSetBits(error, kErrorBits);
}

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
    recogniseState(fields.curState, fields.prevState, switches.enSnd, result);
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

    if (switches.curTest) {
        followStep(step, table, fields, result);
    }
    return result;
}

} // namespace scandeck
