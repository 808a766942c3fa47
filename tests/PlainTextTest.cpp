// Names, descriptions and values holding markup are shown literally: in the list, in the log
// and in every message box.
#include "QtMessageBoxes.h"
#include "WindowFixture.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTimer>

using scandeck::QtMessageBoxes;

namespace {

const QString kMarkup = QStringLiteral("<b>bold</b> &amp; <i>x<br>");

class PlainTextTest : public WindowFixture {};

} // namespace

TEST_F(PlainTextTest, ListShowsADescriptionWithMarkupAsItIs) {
    appendRows(2);
    table().setSubText(1, scandeck::ScriptRow::kDescription, kMarkup.toStdString());
    shownWindow();
    const QAbstractItemModel& model = *list()->model();
    const QModelIndex description = model.index(1, 9);
    EXPECT_EQ(model.data(description, Qt::DisplayRole).toString(), kMarkup);
    // The plain item delegate draws the display text as it is; no widget stands in a cell.
    EXPECT_NE(qobject_cast<QStyledItemDelegate*>(list()->itemDelegateForIndex(description)),
              nullptr);
    EXPECT_EQ(list()->indexWidget(description), nullptr);
}

TEST_F(PlainTextTest, LogShowsMarkupAsItIs) {
    control<QCheckBox>("LoggingEn")->setChecked(true);
    window().AddToLog(QStringLiteral("Reading script from file -> /tmp/") + kMarkup);
    const QString log = control<QPlainTextEdit>("ListLog")->toPlainText();
    EXPECT_TRUE(log.endsWith(QStringLiteral(" - Reading script from file -> /tmp/") + kMarkup))
        << log.toStdString();
}

TEST_F(PlainTextTest, BadColourValueWithMarkupIsNamedAsItIs) {
    writeCatalogue("[TESTS COLOR]\n00F5=<b>zz</b>\n");
    appendRows(1);
    shownWindow();
    list()->viewport()->repaint();
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes->errors.size(), 1U);
    EXPECT_EQ(boxes->errors[0].toStdString(), "'<b>zz</b>' is not a valid integer value.");
}

// The real boxes, closed by a timer once they are open.
TEST(PlainTextBoxTest, EveryMessageBoxShowsItsTextAsPlainText) {
    QtMessageBoxes boxes;
    for (const bool error : {false, true}) {
        Qt::TextFormat format = Qt::RichText;
        QString shown;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            format = box->textFormat();
            shown = box->text();
            box->accept();
        });
        if (error) {
            boxes.showError(nullptr, kMarkup);
        } else {
            boxes.showMessage(nullptr, kMarkup);
        }
        EXPECT_EQ(format, Qt::PlainText) << (error ? "error box" : "message box");
        EXPECT_EQ(shown, kMarkup);
    }
}
