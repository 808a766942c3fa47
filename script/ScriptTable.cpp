/*
 * Edits the rows and keeps the selection and the listener in step with them. Inserting, removing
 * and clearing follow one order: announcement, change to the rows, adjustment of m_selected,
 * notice that it is done, and last selectionChanged if the index moved. A listener that reads the
 * table in a closing call therefore finds rows and selection matching. After insertRow or
 * removeRow the captions are stale until renumberFrom runs.
 */
#include "ScriptTable.h"

#include "WordText.h"

#include <stdexcept>

namespace scandeck {

void ScriptTable::setSubText(int index, std::size_t k, std::string text) {
    // Both at() calls throw before the listener hears anything; a negative index becomes a huge
    // unsigned one and throws too.
    mutableRow(index).subTexts.at(k) = std::move(text);
    if (m_listener) {
        m_listener->rowsChanged(index, index);
    }
}

void ScriptTable::setMarked(int index, bool marked) {
    mutableRow(index).marked = marked;
    if (m_listener) {
        m_listener->rowsChanged(index, index);
    }
}

void ScriptTable::appendRow(ScriptRow row) {
    const int index = rowCount();
    row.caption = indexToCaption(index);
    if (m_listener) {
        m_listener->rowsAboutToBeInserted(index, index);
    }
    m_rows.push_back(std::move(row));
    if (m_listener) {
        m_listener->rowsInserted();
    }
}

void ScriptTable::insertRow(int index, ScriptRow row) {
    // Checked before the announcement, so a bad index never leaves the listener waiting for
    // rowsInserted. An index equal to rowCount() inserts at the end.
    if (index < 0 || index > rowCount()) {
        throw std::out_of_range("ScriptTable::insertRow: index out of range");
    }
    if (m_listener) {
        m_listener->rowsAboutToBeInserted(index, index);
    }
    m_rows.insert(m_rows.begin() + index, std::move(row));
    // Equality counts, because a row inserted at the selected index pushes the selected one down:
    // selection 2, insertion at 2, selection 3. No selection (-1) never matches.
    const bool selectionMoved = m_selected >= index;
    if (selectionMoved) {
        ++m_selected;
    }
    if (m_listener) {
        m_listener->rowsInserted();
        if (selectionMoved) {
            m_listener->selectionChanged(m_selected);
        }
    }
}

void ScriptTable::removeRow(int index) {
    if (index < 0 || index >= rowCount()) {
        throw std::out_of_range("ScriptTable::removeRow: index out of range");
    }
    if (m_listener) {
        m_listener->rowsAboutToBeRemoved(index, index);
    }
    m_rows.erase(m_rows.begin() + index);
    const int before = m_selected;
    if (m_selected == index) {
        m_selected = -1;
    } else if (m_selected > index) {
        --m_selected;
    }
    if (m_listener) {
        m_listener->rowsRemoved();
        if (m_selected != before) {
            m_listener->selectionChanged(m_selected);
        }
    }
}

void ScriptTable::clear() {
    if (m_listener) {
        m_listener->aboutToClear();
    }
    m_rows.clear();
    const bool hadSelection = m_selected != -1;
    m_selected = -1;
    if (m_listener) {
        m_listener->cleared();
        if (hadSelection) {
            m_listener->selectionChanged(-1);
        }
    }
}

void ScriptTable::renumberFrom(int index) {
    const int first = index < 0 ? 0 : index;
    for (int i = first; i < rowCount(); ++i) {
        mutableRow(i).caption = indexToCaption(i);
    }
    // After the last row was removed, `first` equals rowCount() and there is no range to report.
    if (m_listener && first < rowCount()) {
        m_listener->rowsChanged(first, rowCount() - 1);
    }
}

void ScriptTable::setSelectedIndex(int index) {
    const int next = (index >= 0 && index < rowCount()) ? index : -1;
    if (next == m_selected) {
        return;
    }
    m_selected = next;
    if (m_listener) {
        m_listener->selectionChanged(m_selected);
    }
}

} // namespace scandeck
