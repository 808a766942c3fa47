/*
 * Adjusts the look of the list and its header: narrower cell margins, tooltips for texts that are
 * cut, and caption sizes in the header's own font. The tooltip test asks the cell's style for its
 * margin, so it follows the narrow one when that style is in use. The caption delegate changes
 * only how text is shortened and inherits the tooltips.
 */
#include "ScriptListLook.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QIcon>
#include <QStyleOptionHeader>
#include <QTextDocument>
#include <QToolTip>

namespace scandeck {

int CompactListStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                  const QWidget* widget) const {
    // Item views leave this margin plus one on each side of the check box and of the text.
    if (metric == PM_FocusFrameHMargin) {
        // Zero plus the added one leaves 1 pixel on each side.
        return 0;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

bool ScriptCellDelegate::textIsCut(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    // Works on a copy, since filling in the text, font and check box changes the option; the text
    // rectangle depends on all of them.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    if (cell.text.isEmpty()) {
        return false;
    }
    const QWidget* widget = cell.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget);
    // The style leaves this margin on each side of the text, as it does when it draws it.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // With a margin of 1, a rectangle 40 pixels wide holds 38 pixels of text; 39 counts as cut.
    return cell.fontMetrics.horizontalAdvance(cell.text) > textRect.width() - 2 * margin;
}

bool ScriptCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid()) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    if (!textIsCut(option, index)) {
        // Removes a tooltip left over from another cell; returning true marks the event as
        // handled.
        QToolTip::hideText();
        return true;
    }
    // A description that looks like markup is shown as the text it is.
    const QString text = index.data(Qt::DisplayRole).toString();
    // The tip disappears when the mouse leaves this rectangle, which is in viewport coordinates.
    QToolTip::showText(event->globalPos(), Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal),
                       view->viewport(), option.rect);
    return true;
}

void CaptionDelegate::initStyleOption(QStyleOptionViewItem* option,
                                      const QModelIndex& index) const {
    // The base call must come first, because it fills the option and the elide mode has to be set
    // on the result.
    QStyledItemDelegate::initStyleOption(option, index);
    option->textElideMode = Qt::ElideNone;
}

QSize headerCaptionSize(const QHeaderView& header, int section, const QString& caption) {
    QStyleOptionHeader option;
    // Takes over the header's own font metrics, so the caption is not measured in bold.
    option.initFrom(&header);
    if (header.orientation() == Qt::Horizontal) {
        option.state |= QStyle::State_Horizontal;
    }
    option.orientation = header.orientation();
    option.textAlignment = header.defaultAlignment();
    option.section = section;
    option.text = caption;
    return header.style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(100, 30),
                                            &header);
}

} // namespace scandeck
