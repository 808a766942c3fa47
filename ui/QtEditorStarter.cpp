#include "QtEditorStarter.h"

#include <QCoreApplication>
#include <QProcess>

namespace scandeck {

Status QtEditorStarter::startEditor(const QStringList& arguments) {
    const QString program = QCoreApplication::applicationFilePath();
    if (!QProcess::startDetached(program, arguments)) {
        return failure("cannot start " + program.toStdString());
    }
    return {};
}

} // namespace scandeck
