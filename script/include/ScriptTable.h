#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace scandeck {

/// One step of the script as the user sees it: texts, not numbers.
struct ScriptRow {
    /// Number of sub-texts: ID, P1 ... P7, description.
    static constexpr std::size_t kSubTextCount = 9;
    /// Sub-text index of the ID.
    static constexpr std::size_t kId = 0;
    /// Sub-text index of the description.
    static constexpr std::size_t kDescription = 8;

    /// PN# caption; set by the table's numbering rule.
    std::string caption;
    /// ID, P1 ... P7 as hexadecimal texts, then the description (UTF-8).
    std::array<std::string, kSubTextCount> subTexts;
    /// Marked for deletion (the row's check box).
    bool marked = false;
};

/// Told about every change of a ScriptTable, before and after, so a view can follow it.
class ScriptTableListener {
public:
    virtual ~ScriptTableListener() = default;
    /// Rows first ... last are about to be inserted.
    virtual void rowsAboutToBeInserted(int first, int last) = 0;
    /// The insertion announced last is done.
    virtual void rowsInserted() = 0;
    /// Rows first ... last are about to be removed.
    virtual void rowsAboutToBeRemoved(int first, int last) = 0;
    /// The removal announced last is done.
    virtual void rowsRemoved() = 0;
    /// Every row is about to go.
    virtual void aboutToClear() = 0;
    /// The table is empty now.
    virtual void cleared() = 0;
    /// Caption, texts or mark of rows first ... last changed.
    virtual void rowsChanged(int first, int last) = 0;
    /// The selected index changed (−1 for none).
    virtual void selectionChanged(int index) = 0;
};

/// The script being edited: rows in script order and at most one selected row.
class ScriptTable {
public:
    /// Number of rows.
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    /// Whether the table holds no rows.
    bool empty() const { return m_rows.empty(); }
    /// Row at `index`; the index must be valid.
    const ScriptRow& row(int index) const { return m_rows.at(static_cast<std::size_t>(index)); }
    /// Sub-text `k` (0 ... 8) of the row at `index`.
    const std::string& subText(int index, std::size_t k) const { return row(index).subTexts.at(k); }

    /// Replaces sub-text `k` of the row at `index`.
    void setSubText(int index, std::size_t k, std::string text);
    /// Sets or clears the mark of the row at `index`.
    void setMarked(int index, bool marked);

    /// Appends `row` and captions it by its index.
    void appendRow(ScriptRow row);
    /// Inserts `row` at `index`, moving later rows down; captions are left to renumberFrom.
    /// The selection follows the row it was on.
    void insertRow(int index, ScriptRow row);
    /// Removes the row at `index`; captions are left to renumberFrom. Removing the selected row
    /// leaves no row selected; otherwise the selection follows its row.
    void removeRow(int index);
    /// Removes every row; no row is selected afterwards.
    void clear();
    /// Re-captions every row from `index` to the end by the numbering rule.
    void renumberFrom(int index);

    /// Index of the selected row, −1 for none.
    int selectedIndex() const { return m_selected; }
    /// Selects the row at `index`, or none for −1 or any index outside the table.
    void setSelectedIndex(int index);

    /// Registers the one listener (or none with nullptr); the table does not own it.
    void setListener(ScriptTableListener* listener) { m_listener = listener; }

private:
    ScriptRow& mutableRow(int index) { return m_rows.at(static_cast<std::size_t>(index)); }

    std::vector<ScriptRow> m_rows;
    int m_selected = -1;
    ScriptTableListener* m_listener = nullptr;
};

} // namespace scandeck
