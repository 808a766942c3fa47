#pragma once

#include "ModuleIo.h"
#include "ScriptTable.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace scandeck {

/// ID text of the no-operation test.
inline constexpr std::string_view kNopId = "00F5";
/// Parameter text of an inserted no-operation row.
inline constexpr std::string_view kNopParameter = "0000";
/// Number of texts the parameter editor edits: ID, P1 ... P7.
inline constexpr std::size_t kStepTextCount = 8;

/// The texts ID, P1 ... P7 of one step (sub-texts 0 ... 7 of a row).
using StepTexts = std::array<std::string, kStepTextCount>;

/// A fresh no-operation row: ID 00F5, P1 ... P7 0000, the description of 00F5, unmarked.
ScriptRow makeNopRow(const DescribeFn& describe);

/// Gives the selected row the no-operation ID and its description; parameters and mark stay.
void nopSelectedRow(ScriptTable& table, const DescribeFn& describe);

/// Sets the mark of the selected row.
void markSelectedRow(ScriptTable& table);

/// Clears the mark of the selected row.
void unmarkSelectedRow(ScriptTable& table);

/// Deletes every marked row, renumbering from each deleted position as it goes.
void deleteMarkedRows(ScriptTable& table);

/// Inserts a no-operation row before the selected row, which stays selected.
void insertNopBefore(ScriptTable& table, const DescribeFn& describe);

/// Inserts a no-operation row after the selected row, which stays selected.
void insertNopAfter(ScriptTable& table, const DescribeFn& describe);

/// Removes every row.
void clearAll(ScriptTable& table);

/// Sub-texts 0 ... 7 of the row at `index`; the index must be valid.
StepTexts stepTextsOf(const ScriptTable& table, int index);

/// Writes `texts` into sub-texts 0 ... 7 of the row at `index` and describes its new ID;
/// caption and mark stay. Does nothing for an index outside the table.
void applyStepTexts(ScriptTable& table, int index, const StepTexts& texts,
                    const DescribeFn& describe);

} // namespace scandeck
