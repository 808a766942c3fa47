#include "QtFileChooser.h"

#include <QFileDialog>
#include <QStringList>

namespace scandeck {

namespace {

QString runDialog(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString qtNameFilter(const QString& filter) {
    if (!filter.contains(QLatin1Char('|'))) {
        return filter;
    }
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Goes pair by pair; a last description without a pattern is dropped, so "A|*.a;*.b|C" gives
    // "A (*.a *.b)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts.at(i) + QLatin1String(" (") + patterns + QLatin1Char(')');
    }
    return filters.join(QLatin1String(";;"));
}

QString QtFileChooser::chooseOpenFile(QWidget* parent, const QString& folder,
                                      const QString& filter) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDirectory(folder);
    dialog.setNameFilter(qtNameFilter(filter));
    return runDialog(dialog);
}

QString QtFileChooser::chooseSaveFile(QWidget* parent, const QString& folder, const QString& filter,
                                      const QString& defaultSuffix) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog accepts an existing file without asking, so the caller receives such a path
    // unconfirmed.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDirectory(folder);
    dialog.setNameFilter(qtNameFilter(filter));
    // The dialog appends this to a name typed without a suffix.
    dialog.setDefaultSuffix(defaultSuffix);
    return runDialog(dialog);
}

} // namespace scandeck
