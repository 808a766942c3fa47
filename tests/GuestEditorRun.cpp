// scandeck-editor-run: the editor's main window with the services that the editor's main()
// makes from its command line (the port helper beside this program, the record of --record),
// where monitoring and logging are switched on as a technician ticks them. It is built for the
// emulated-drive test only, where the helper reads the emulated machine's ports; never run it
// on a real machine.
//
//   scandeck-editor-run LOG SECONDS [EDITOR OPTION...]
//
// It ends once the Log page says that port access is off, or after SECONDS, and then writes the
// Log page's text to LOG.

#include "EditorOptions.h"
#include "ErrorBox.h"
#include "QtMessageBoxes.h"
#include "Services.h"
#include "ZarevoZode.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>

using scandeck::makeDefaultServices;
using scandeck::parseEditorOptions;
using scandeck::QtMessageBoxes;
using scandeck::runGuarded;
using scandeck::TZarevoZodeWork;

namespace {

constexpr int kWatchMs = 200;

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool seconds = false;
    const int limitSeconds = arguments.size() >= 3 ? arguments[2].toInt(&seconds) : 0;
    if (!seconds || limitSeconds <= 0) {
        std::fputs("usage: scandeck-editor-run LOG SECONDS [EDITOR OPTION...]\n", stderr);
        return 2;
    }
    const auto options = parseEditorOptions(QStringList{arguments[0]} + arguments.mid(3));
    if (!options) {
        std::fprintf(stderr, "scandeck-editor-run: %s\n", options.error().c_str());
        return 2;
    }
    QtMessageBoxes boxes;
    int status = 1;
    runGuarded(boxes, nullptr, [&] {
        const QString exeDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
        TZarevoZodeWork window(makeDefaultServices(exeDir, *options));
        window.show();
        auto* monitoring = window.findChild<QCheckBox*>(QStringLiteral("MonOnOff"));
        auto* logging = window.findChild<QCheckBox*>(QStringLiteral("LoggingEn"));
        auto* log = window.findChild<QPlainTextEdit*>(QStringLiteral("ListLog"));
        if (monitoring == nullptr || logging == nullptr || log == nullptr) {
            std::fputs("scandeck-editor-run: the window lacks its monitoring controls\n", stderr);
            return;
        }
        if (!logging->isChecked()) {
            logging->click();
        }
        monitoring->click();
        QElapsedTimer running;
        running.start();
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (log->toPlainText().contains(QStringLiteral("Port access is off")) ||
                running.elapsed() > qint64{limitSeconds} * 1000) {
                QApplication::quit();
            }
        });
        watch.start(kWatchMs);
        QApplication::exec();
        QFile out(arguments[1]);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(log->toPlainText().toUtf8() + '\n') < 0) {
            std::fputs("scandeck-editor-run: cannot write the log\n", stderr);
            return;
        }
        status = 0;
    });
    return status;
}
