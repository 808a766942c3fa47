#include "ListSelectionSync.h"

#include "ScriptTableModel.h"

#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QTableView>

namespace scandeck {

ListSelectionSync::ListSelectionSync(QTableView& view, ScriptTableModel& model, ScriptTable& table)
    : QObject(&model), m_view(&view), m_model(&model), m_table(table) {
    connect(&model, &ScriptTableModel::tableSelectionChanged, this,
            &ListSelectionSync::showTableSelection);
    connect(view.selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ListSelectionSync::takeViewSelection);
}

int ListSelectionSync::viewRow() const {
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void ListSelectionSync::showTableSelection(int index) {
    if (!m_view || viewRow() == index) {
        return;
    }
    const QScopedValueRollback<bool> applying(m_applying, true);
    QItemSelectionModel& selection = *m_view->selectionModel();
    if (index < 0) {
        selection.clearSelection();
        return;
    }
    const QModelIndex current = selection.currentIndex();
    const QModelIndex target = m_model->index(index, current.isValid() ? current.column() : 0);
    selection.select(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The keyboard goes on from the selected row, but the list stays where the user left it.
    const bool autoScroll = m_view->hasAutoScroll();
    m_view->setAutoScroll(false);
    selection.setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    m_view->setAutoScroll(autoScroll);
}

void ListSelectionSync::takeViewSelection() {
    // During a change of rows the view's selection is in flux; the table reports the outcome.
    if (m_applying || !m_view || !m_model || m_model->changingRows()) {
        return;
    }
    m_table.setSelectedIndex(viewRow());
}

} // namespace scandeck
