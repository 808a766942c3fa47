#pragma once

#include "PortReader.h"
#include "RegisterBits.h"
#include "RunAnalysis.h"
#include "ScriptTable.h"
#include "StatusByte.h"
#include "TaskFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scandeck {

/// The eight register boxes of the monitoring panel.
enum class RegisterBox { WinState, WinEmpty, WinCH, WinCL, WinTest, WinStep, WinErr, WinData };

/// A text for one register box.
struct BoxText {
    RegisterBox box;
    std::string text;
};

/// What a poll does to the script list's selection.
enum class SelectionAction { Untouched, Clear, Select };

/// The monitoring switches a poll looks at, as ticked at the moment of the poll.
struct PollSwitches {
    bool checkData = false; ///< "Data": also read the 16-bit data register
    bool curTest = false;   ///< "Show current test": highlight and announce the running step
    bool enSnd = false;     ///< "Play sound when state is change"
};

/// The monitor's fields, which live on the main window and carry over between polls.
struct MonitorFields {
    std::uint8_t& curState;  ///< status byte of the current poll
    std::uint8_t& prevState; ///< status byte of the previous poll, 0 after a switch-off
    std::uint8_t& prevStep;  ///< the step last announced in the log
    RunState& run;           ///< the run analysis' own state, kept over switch-offs
};

/// Everything one poll asks the window to do, in the order it is to be done.
struct PollResult {
    /// Register box texts in the order of the reads.
    std::vector<BoxText> boxes;
    /// The values read, by register offset; Data is 0 when it was not read.
    RegisterRow registers{};
    /// Tooltip of WinState: the names of the status bits set.
    std::string stateBitNames;
    /// Tooltip of WinErr: the names of the error bits set.
    std::string errorBitNames;
    /// Text for LabStep, when "Show current test" is ticked.
    std::optional<std::string> labStep;
    /// What to do to the selection; selectIndex is the row for Select.
    SelectionAction selection = SelectionAction::Untouched;
    /// Row to select when selection is Select.
    int selectIndex = -1;
    /// Untick "Show current test" (the table is empty).
    bool untickCurTest = false;
    /// Messages for the event log, in order.
    std::vector<std::string> logMessages;
    /// Bare name of the sound to play, if any.
    std::optional<std::string> sound;
};

/// One poll of the task-file registers of the channel at `basePort`: reads Status, Drive/Head,
/// Cylinder High and Low, Sector Number, Sector Count, Error and (with "Data") the data word,
/// recognises the self-scan's start, end and errors by analysePoll, and updates `fields`. The
/// log's lines come in this order: the start, or the end and how it ended; the step; a change
/// of the Error register during the self-scan.
PollResult runPoll(PortReader& port, std::int32_t basePort, const PollSwitches& switches,
                   const ScriptTable& table, MonitorFields fields);

} // namespace scandeck
