#include "ScriptListLook.h"

int CompactListStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                  const QWidget* widget) const {
    // Item views leave this margin plus one on each side of the check box and of the text.
    if (metric == PM_FocusFrameHMargin) {
        return 0;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void CaptionDelegate::initStyleOption(QStyleOptionViewItem* option,
                                      const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->textElideMode = Qt::ElideNone;
}
