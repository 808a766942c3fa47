/*
 * Presents the script table to Qt views without copying its rows. Views read cells straight from
 * the table, and ticks go to it through setData. The table reports back through the listener
 * calls, which become Qt's model signals. A change of rows comes as a pair of calls, one before
 * and one after, and the selection is reported only once the second has finished, when views and
 * table agree on the rows.
 */
#include "ScriptTableModel.h"

#include <QBrush>
#include <QColor>
#include <array>

namespace scandeck {

namespace {

struct Column {
    const char* caption;
    int width;
};

// The position is the model's column, so the order must match data(): column 0 shows the row's
// caption, column n its sub-text n - 1.
constexpr std::array<Column, ScriptTableModel::kColumnCount> kColumns{{
    {"PN#", 35},
    {"ID", 40},
    {"P1", 40},
    {"P2", 40},
    {"P3", 40},
    {"P4", 40},
    {"P5", 40},
    {"P6", 40},
    {"P7", 40},
    {"Description of the tests", 180},
}};

// Colours are stored as 0x00BBGGRR; only the low 24 bits count.
QColor colourOf(std::uint32_t bgr) {
    // Red is the lowest byte: 0x000080FF gives red 255, green 128, blue 0.
    return QColor(static_cast<int>(bgr & 0xFFU), static_cast<int>((bgr >> 8U) & 0xFFU),
                  static_cast<int>((bgr >> 16U) & 0xFFU));
}

} // namespace

ScriptTableModel::ScriptTableModel(ScriptTable& table, RowColour rowColour, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_rowColour(std::move(rowColour)) {
    m_table.setListener(this);
}

ScriptTableModel::~ScriptTableModel() {
    // This call reaches into the table, so the table must still exist here; afterwards it no
    // longer refers to this model.
    m_table.setListener(nullptr);
}

int ScriptTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : m_table.rowCount();
}

int ScriptTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ScriptTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const ScriptRow& row = m_table.row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(
            index.column() == 0 ? row.caption
                                : row.subTexts.at(static_cast<std::size_t>(index.column() - 1)));
    case Qt::CheckStateRole:
        if (index.column() == 0) {
            return row.marked ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    case Qt::BackgroundRole:
        return background(index.row());
    default:
        return {};
    }
}

void ScriptTableModel::backgroundsChanged() {
    // Without rows the last index would be row -1, which is not a valid range.
    if (m_table.empty()) {
        return;
    }
    emit dataChanged(index(0, 0), index(m_table.rowCount() - 1, kColumnCount - 1),
                     {Qt::BackgroundRole});
}

QVariant ScriptTableModel::background(int row) const {
    if (!m_rowColour) {
        return {};
    }
    // No colour gives an empty value, which leaves the view's normal background.
    const std::optional<std::uint32_t> colour = m_rowColour(m_table.subText(row, ScriptRow::kId));
    if (!colour) {
        return {};
    }
    return QBrush(colourOf(*colour));
}

bool ScriptTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || index.column() != 0 ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return false;
    }
    // A partial tick counts as unmarked. Nothing is emitted here; dataChanged for altered rows
    // comes from rowsChanged().
    m_table.setMarked(index.row(), static_cast<Qt::CheckState>(value.toInt()) == Qt::Checked);
    return true;
}

QVariant ScriptTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) {
        return {};
    }
    const auto column = static_cast<std::size_t>(section);
    if (role == Qt::DisplayRole) {
        return QString::fromLatin1(kColumns.at(column).caption);
    }
    // Until the captions are measured the sizes are invalid, and the empty answer makes the header
    // measure for itself.
    if (role == Qt::SizeHintRole && m_captionSizes.at(column).isValid()) {
        return m_captionSizes.at(column);
    }
    return {};
}

void ScriptTableModel::measureCaptions(
    const std::function<QSize(int, const QString&)>& captionSize) {
    for (int section = 0; section < kColumnCount; ++section) {
        m_captionSizes.at(static_cast<std::size_t>(section)) = captionSize(
            section, QString::fromLatin1(kColumns.at(static_cast<std::size_t>(section)).caption));
    }
}

Qt::ItemFlags ScriptTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == 0) {
        flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

int ScriptTableModel::columnWidth(int column) {
    return kColumns.at(static_cast<std::size_t>(column)).width;
}

void ScriptTableModel::rowsAboutToBeInserted(int first, int last) {
    // Raised before Qt is told, because views may already alter their selection during the begin
    // call, and ListSelectionSync must not write that to the table.
    m_changingRows = true;
    beginInsertRows({}, first, last);
}

void ScriptTableModel::rowsInserted() {
    endInsertRows();
    // Lowered after endInsertRows(), while which views still adjust, but before the signal, so
    // that its receivers find the change finished.
    m_changingRows = false;
    emit tableSelectionChanged(m_table.selectedIndex());
}

void ScriptTableModel::rowsAboutToBeRemoved(int first, int last) {
    // Removing a selected row makes the view change its selection by itself; the flag keeps that
    // from overwriting the table's index.
    m_changingRows = true;
    beginRemoveRows({}, first, last);
}

void ScriptTableModel::rowsRemoved() {
    endRemoveRows();
    m_changingRows = false;
    emit tableSelectionChanged(m_table.selectedIndex());
}

void ScriptTableModel::aboutToClear() {
    // An empty table has no range to announce: 3 rows give 0 to 2, none would give 0 to -1. The
    // answer is kept because cleared() can no longer tell from the row count.
    m_clearRemoves = m_table.rowCount() > 0;
    if (m_clearRemoves) {
        m_changingRows = true;
        beginRemoveRows({}, 0, m_table.rowCount() - 1);
    }
}

void ScriptTableModel::cleared() {
    if (m_clearRemoves) {
        endRemoveRows();
        m_changingRows = false;
        m_clearRemoves = false;
    }
    // Sent even when no rows were removed, so the view's selection is matched to the table in
    // either case.
    emit tableSelectionChanged(m_table.selectedIndex());
}

void ScriptTableModel::rowsChanged(int first, int last) {
    emit dataChanged(index(first, 0), index(last, kColumnCount - 1));
}

void ScriptTableModel::selectionChanged(int index) {
    emit tableSelectionChanged(index);
}

} // namespace scandeck
