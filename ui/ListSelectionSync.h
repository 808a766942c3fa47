#pragma once

#include <QObject>
#include <QPointer>

class QTableView;

namespace scandeck {

class ScriptTableModel;

class ScriptTable;

/// Keeps a list view's selected row and the table's selected index the same, both ways. The
/// table's index is the truth; a selection set by the program never scrolls the list.
class ListSelectionSync : public QObject {
    Q_OBJECT

public:
    /// Links `view`, which shows `model` over `table`; lives as a child of `model`.
    ListSelectionSync(QTableView& view, ScriptTableModel& model, ScriptTable& table);

private:
    void showTableSelection(int index);
    void takeViewSelection();
    int viewRow() const;

    QPointer<QTableView> m_view;
    QPointer<ScriptTableModel> m_model;
    ScriptTable& m_table;
    bool m_applying = false;
};

} // namespace scandeck
