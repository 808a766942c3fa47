#pragma once

#include "ScriptTable.h"

#include <QAbstractTableModel>
#include <QSize>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace scandeck {

/// Shows a ScriptTable in a Qt view: PN#, ID, P1 ... P7 and the description, the mark as the
/// check box of the first column, and each row's background from its ID text.
class ScriptTableModel : public QAbstractTableModel, public ScriptTableListener {
    Q_OBJECT

public:
    /// Colour 0x00BBGGRR for an ID text, or none; asked at every drawing of a row.
    using RowColour = std::function<std::optional<std::uint32_t>(const std::string& idText)>;

    /// Number of columns: PN#, ID, P1 ... P7, description.
    static constexpr int kColumnCount = 10;

    /// A model over `table` that follows its changes; the table must outlive the model.
    explicit ScriptTableModel(ScriptTable& table, RowColour rowColour, QObject* parent = nullptr);
    ~ScriptTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// Measures each column's caption with `captionSize` (section, caption) once; the header
    /// then takes its sections' size hints (Qt::SizeHintRole) from these sizes.
    void measureCaptions(const std::function<QSize(int, const QString&)>& captionSize);
    /// Width in pixels the list gives `column`.
    static int columnWidth(int column);
    /// Tells the views that every row's background may have changed: the catalogue changed.
    void backgroundsChanged();
    /// Whether the table is between the announcement of a change of rows and its end.
    bool changingRows() const { return m_changingRows; }

signals:
    /// The table's selected index may differ from what the view shows (−1 for none).
    void tableSelectionChanged(int index);

private:
    void rowsAboutToBeInserted(int first, int last) override;
    void rowsInserted() override;
    void rowsAboutToBeRemoved(int first, int last) override;
    void rowsRemoved() override;
    void aboutToClear() override;
    void cleared() override;
    void rowsChanged(int first, int last) override;
    void selectionChanged(int index) override;

    QVariant background(int row) const;

    ScriptTable& m_table;
    RowColour m_rowColour;
    std::array<QSize, kColumnCount> m_captionSizes;
    bool m_changingRows = false;
    bool m_clearRemoves = false;
};

} // namespace scandeck
