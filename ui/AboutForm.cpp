#include "AboutForm.h"

#include "ScanDeckResources.h"
#include "ScreenPlacement.h"

#include <QFont>
#include <QKeyEvent>
#include <QPalette>

namespace scandeck {

namespace {

constexpr char16_t kEsc = 27;

} // namespace

TAbout::TAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    initScanDeckResources();
    ui.setupUi(this);
    move(192, 133);
    keepInsideScreen(*this);

    QFont base(QStringLiteral("MS Sans Serif"));
    base.setPixelSize(11);
    setFont(base);

    QFont title = base;
    title.setPixelSize(16);
    title.setBold(true);
    QPalette green = palette();
    green.setColor(QPalette::WindowText, QColor(0x00, 0x80, 0x00));
    for (QLabel* label : {ui.Label4, ui.Label5}) {
        label->setFont(title);
        label->setPalette(green);
    }
}

void TAbout::FormKeyPress(QChar key) {
    if (key == QChar(kEsc)) {
        close();
    }
}

void TAbout::keyPressEvent(QKeyEvent* event) {
    // Keys without a character (arrows, F1 ...) are not typed keys and do nothing either.
    const QString text = event->text();
    if (event->key() == Qt::Key_Escape) {
        FormKeyPress(QChar(kEsc));
    } else if (!text.isEmpty()) {
        FormKeyPress(text.front());
    }
    // QDialog's own handler is not called, so Enter presses no default button here, and the
    // accepted event does not travel on to a parent.
    event->accept();
}

} // namespace scandeck
