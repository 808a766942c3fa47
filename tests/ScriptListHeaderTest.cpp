/*
 * Checks the script list's column header against Qt's own QHeaderView. Each test builds a header
 * and a ScriptTableModel over an empty table, has the model measure its captions in that header's
 * font, and only then attaches the model. The measured sizes come back through sectionSizeHint,
 * which is compared with headerCaptionSize, with the plain text width and with a stock header.
 * Measuring comes first because the header asks its model for sizes once it is attached.
 */
#include "ScriptListLook.h"
#include "ScriptTableModel.h"

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

using scandeck::headerCaptionSize;
using scandeck::ScriptTableModel;

namespace {

// Column captions and nothing else.
class CaptionModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& = {}) const override { return 0; }
    int columnCount(const QModelIndex& = {}) const override { return 2; }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    QVariant headerData(int section, Qt::Orientation, int role) const override {
        // Roles other than the display text get an invalid QVariant, so QHeaderView finds no size
        // hint or font here and works out the section size itself.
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

// The captions of `model` measured in `header`'s own font, as the main window does.
void measureIn(ScriptTableModel& model, const QHeaderView& header) {
    model.measureCaptions([&header](int section, const QString& caption) {
        return headerCaptionSize(header, section, caption);
    });
}

// Columns count from 0, so the last index is the count less one; that column carries the
// description caption.
constexpr int kDescription = ScriptTableModel::kColumnCount - 1;

} // namespace

TEST(ScriptListHeaderTest, KeepsTheSettingsOfTheDesignedHeader) {
    // Over the three rows each of the six flags is seen both true and false, so a header that put
    // a flag back to a fixed value would fail at least one row.
    const HeaderSettings cases[] = {
        {true, false, false, false, false, false},
        {false, true, true, true, true, true},
        {true, true, false, true, false, true},
    };
    for (const HeaderSettings& c : cases) {
        QWidget parent;
        // Declared after its parent and so destroyed before it; the parent then no longer holds
        // the header and does not delete it a second time.
        QHeaderView designed(Qt::Horizontal, &parent);
        designed.setObjectName(QStringLiteral("designed"));
        designed.setSectionsClickable(c.clickable);
        designed.setHighlightSections(c.highlights);
        designed.setStretchLastSection(c.stretchesLast);
        designed.setCascadingSectionResizes(c.cascades);
        designed.setSortIndicatorShown(c.showsSortIndicator);
        designed.setHidden(c.hidden);

        scandeck::ScriptTable table;
        ScriptTableModel model(table, nullptr);
        measureIn(model, designed);
        designed.setModel(&model);
        EXPECT_TRUE(settingsOf(designed) == c);
        EXPECT_EQ(designed.objectName(), QStringLiteral("designed"));
        EXPECT_EQ(designed.sectionSizeHint(kDescription),
                  headerCaptionSize(
                      designed, kDescription,
                      model.headerData(kDescription, Qt::Horizontal, Qt::DisplayRole).toString())
                      .width());
    }
}

TEST(ScriptListHeaderTest, MeasuresCaptionsInItsOwnFont) {
    CaptionModel captions;
    QWidget parent;
    QHeaderView stock(Qt::Horizontal, &parent);
    stock.setModel(&captions);
    // With highlighting off the stock hint is still expected to be the wider one below, so the
    // room for bold does not depend on this flag.
    stock.setHighlightSections(false);
    QHeaderView header(Qt::Horizontal, &parent);
    scandeck::ScriptTable table;
    ScriptTableModel model(table, nullptr);
    measureIn(model, header);
    header.setModel(&model);

    const QString description =
        model.headerData(kDescription, Qt::Horizontal, Qt::DisplayRole).toString();
    // Widths can be compared only for equal texts, hence a fatal check before the measuring.
    ASSERT_EQ(description, captions.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString());
    const int caption = QFontMetrics(header.font()).horizontalAdvance(description);
    EXPECT_GE(header.sectionSizeHint(kDescription), caption);
    // Qt leaves room for the bold caption of a highlighted section.
    EXPECT_LT(header.sectionSizeHint(kDescription), stock.sectionSizeHint(1));
    EXPECT_EQ(header.sizeHint().height(), stock.sizeHint().height());
}
