#include "ScriptListLook.h"

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

using scandeck::ScriptListHeader;

namespace {

// Column captions and nothing else.
class CaptionModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& = {}) const override { return 0; }
    int columnCount(const QModelIndex& = {}) const override { return 2; }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    QVariant headerData(int section, Qt::Orientation, int role) const override {
        if (role != Qt::DisplayRole) {
            return {};
        }
        return section == 0 ? QStringLiteral("PN#") : QStringLiteral("Description of the tests");
    }
};

struct HeaderSettings {
    bool clickable;
    bool highlights;
    bool stretchesLast;
    bool cascades;
    bool showsSortIndicator;
    bool hidden;
};

HeaderSettings settingsOf(const QHeaderView& header) {
    return {header.sectionsClickable(),    header.highlightSections(),
            header.stretchLastSection(),   header.cascadingSectionResizes(),
            header.isSortIndicatorShown(), header.isHidden()};
}

bool operator==(const HeaderSettings& a, const HeaderSettings& b) {
    return a.clickable == b.clickable && a.highlights == b.highlights &&
           a.stretchesLast == b.stretchesLast && a.cascades == b.cascades &&
           a.showsSortIndicator == b.showsSortIndicator && a.hidden == b.hidden;
}

} // namespace

TEST(ScriptListHeaderTest, TakesOverTheSettingsOfTheDesignedHeader) {
    const HeaderSettings cases[] = {
        {true, false, false, false, false, false},
        {false, true, true, true, true, true},
        {true, true, false, true, false, true},
    };
    for (const HeaderSettings& c : cases) {
        QWidget parent;
        QHeaderView designed(Qt::Horizontal, &parent);
        designed.setObjectName(QStringLiteral("designed"));
        designed.setSectionsClickable(c.clickable);
        designed.setHighlightSections(c.highlights);
        designed.setStretchLastSection(c.stretchesLast);
        designed.setCascadingSectionResizes(c.cascades);
        designed.setSortIndicatorShown(c.showsSortIndicator);
        designed.setHidden(c.hidden);

        const ScriptListHeader header(designed, &parent);
        EXPECT_TRUE(settingsOf(header) == c);
        EXPECT_EQ(header.objectName(), QStringLiteral("designed"));
    }
}

TEST(ScriptListHeaderTest, MeasuresCaptionsInItsOwnFontUnlessItHighlightsThem) {
    CaptionModel model;
    QWidget parent;
    QHeaderView stock(Qt::Horizontal, &parent);
    stock.setModel(&model);
    stock.setHighlightSections(false);
    ScriptListHeader header(stock, &parent);
    header.setModel(&model);

    const int caption =
        QFontMetrics(header.font())
            .horizontalAdvance(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString());
    EXPECT_GE(header.sectionSizeHint(1), caption);
    // Qt leaves room for the bold caption of a highlighted section.
    EXPECT_LT(header.sectionSizeHint(1), stock.sectionSizeHint(1));
    EXPECT_EQ(header.sizeHint().height(), stock.sizeHint().height());

    header.setHighlightSections(true);
    EXPECT_EQ(header.sectionSizeHint(1), stock.sectionSizeHint(1));
}
