#include "QtMessageBoxes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace scandeck {

namespace {

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(parent);
    box.setIcon(icon);
    box.setWindowTitle(applicationTitle(QCoreApplication::applicationFilePath()));
    // The static QMessageBox functions guess rich text; a file name like "x<b>.bin" must not.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

} // namespace

QString applicationTitle(const QString& executablePath) {
    // "/opt/deck.v2.bin" gives "deck", a name without a full stop stays whole, and ".deck" gives
    // an empty title.
    return QFileInfo(executablePath).fileName().section(QLatin1Char('.'), 0, 0);
}

void QtMessageBoxes::showMessage(QWidget* parent, const QString& text) {
    showBox(parent, QMessageBox::NoIcon, text);
}

void QtMessageBoxes::showInformation(QWidget* parent, const QString& text) {
    showBox(parent, QMessageBox::Information, text);
}

void QtMessageBoxes::showError(QWidget* parent, const QString& text) {
    showBox(parent, QMessageBox::Critical, text);
}

} // namespace scandeck
