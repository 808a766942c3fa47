#include "ScriptListLook.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QStyleOptionHeader>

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

ScriptListHeader::ScriptListHeader(const QHeaderView& designed, QWidget* parent)
    : QHeaderView(designed.orientation(), parent) {
    setObjectName(designed.objectName());
    setSectionsClickable(designed.sectionsClickable());
    setHighlightSections(designed.highlightSections());
    setStretchLastSection(designed.stretchLastSection());
    setCascadingSectionResizes(designed.cascadingSectionResizes());
    setSortIndicatorShown(designed.isSortIndicatorShown());
    setHidden(designed.isHidden());
}

QSize ScriptListHeader::sectionSizeFromContents(int logicalIndex) const {
    if (highlightSections() || isSortIndicatorShown() || model() == nullptr) {
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    }
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = logicalIndex;
    option.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    option.icon =
        qvariant_cast<QIcon>(model()->headerData(logicalIndex, orientation(), Qt::DecorationRole));
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(100, 30), this);
}
