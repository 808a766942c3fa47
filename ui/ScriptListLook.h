#pragma once

#include <QHeaderView>
#include <QProxyStyle>
#include <QStyledItemDelegate>

namespace scandeck {

/// The application's style with narrow cell margins, so that the 35-pixel PN# column holds
/// its check box and the caption side by side.
class CompactListStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};

/// Draws the list's cells; a cell whose text does not fit shows the whole text, as plain text,
/// as its tooltip.
class ScriptCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    /// Whether the text of `index` is cut when drawn in `option`'s rectangle.
    bool textIsCut(const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

/// Draws the PN# caption cut at the cell's edge rather than replaced by an ellipsis, so that
/// "100" stays readable beside the check box.
class CaptionDelegate : public ScriptCellDelegate {
public:
    using ScriptCellDelegate::ScriptCellDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

/// The size that `header`'s style gives the section of `caption` in the header's own font. Qt
/// measures a caption in bold, as it draws a highlighted one; the script list highlights none,
/// and measuring in bold would load a bold font at start-up for that alone.
QSize headerCaptionSize(const QHeaderView& header, int section, const QString& caption);

} // namespace scandeck
