/*
 * Carries out the editing commands on a ScriptTable. The commands for one row act on the table's
 * selection and do nothing without a valid one, while stepTextsOf and applyStepTexts take an
 * explicit index. Wherever an ID is written, its description is looked up through the caller's
 * DescribeFn and written too, so the two stay in step. Inserting or deleting a row is followed by
 * renumbering from the place of the change.
 */
#include "EditOperations.h"

namespace scandeck {

namespace {

// The index is checked against both ends, so a negative one or one past the last row counts as no
// selection.
bool hasSelection(const ScriptTable& table) {
    return !table.empty() && table.selectedIndex() >= 0 && table.selectedIndex() < table.rowCount();
}

} // namespace

ScriptRow makeNopRow(const DescribeFn& describe) {
    ScriptRow row;
    row.subTexts[ScriptRow::kId] = std::string(kNopId);
    for (std::size_t k = 1; k < kStepTextCount; ++k) {
        row.subTexts[k] = std::string(kNopParameter);
    }
    row.subTexts[ScriptRow::kDescription] = describe(kNopId);
    return row;
}

void nopSelectedRow(ScriptTable& table, const DescribeFn& describe) {
    if (!hasSelection(table)) {
        return;
    }
    const int selected = table.selectedIndex();
    // Looked up before the row is touched: if `describe` throws, the old ID keeps its old
    // description.
    std::string description = describe(kNopId);
    table.setSubText(selected, ScriptRow::kId, std::string(kNopId));
    table.setSubText(selected, ScriptRow::kDescription, std::move(description));
}

void markSelectedRow(ScriptTable& table) {
    if (hasSelection(table)) {
        table.setMarked(table.selectedIndex(), true);
    }
}

void unmarkSelectedRow(ScriptTable& table) {
    if (hasSelection(table)) {
        table.setMarked(table.selectedIndex(), false);
    }
}

void deleteMarkedRows(ScriptTable& table) {
    int i = 0;
    while (i < table.rowCount()) {
        if (table.row(i).marked) {
            table.removeRow(i);
            // `i` stays put, because the next row has moved into this place and needs its own
            // check. With rows 1 and 2 marked, both are deleted at i = 1; advancing here would
            // skip the second.
            table.renumberFrom(i);
        } else {
            ++i;
        }
    }
}

void insertNopBefore(ScriptTable& table, const DescribeFn& describe) {
    if (!hasSelection(table)) {
        return;
    }
    const int selected = table.selectedIndex();
    table.insertRow(selected, makeNopRow(describe));
    table.renumberFrom(selected);
}

void insertNopAfter(ScriptTable& table, const DescribeFn& describe) {
    if (!hasSelection(table)) {
        return;
    }
    // When the last row is selected this equals rowCount(), so the new row goes at the end.
    const int after = table.selectedIndex() + 1;
    table.insertRow(after, makeNopRow(describe));
    table.renumberFrom(after);
}

void clearAll(ScriptTable& table) {
    table.clear();
}

StepTexts stepTextsOf(const ScriptTable& table, int index) {
    StepTexts texts;
    for (std::size_t k = 0; k < kStepTextCount; ++k) {
        texts[k] = table.subText(index, k);
    }
    return texts;
}

void applyStepTexts(ScriptTable& table, int index, const StepTexts& texts,
                    const DescribeFn& describe) {
    if (index < 0 || index >= table.rowCount()) {
        return;
    }
    for (std::size_t k = 0; k < kStepTextCount; ++k) {
        table.setSubText(index, k, texts[k]);
    }
    table.setSubText(index, ScriptRow::kDescription, describe(texts[ScriptRow::kId]));
}

} // namespace scandeck
