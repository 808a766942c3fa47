// monitoring_editor: the editor's main window with the services that the editor's main() makes
// from its command line, monitoring switched on as a technician ticks it, for
// scripts/several-editors-bench.sh. It runs until it is ended by a signal or after SECONDS.
// The script gives it the tests' stand-in helper; never run it beside a real one.
//
//   monitoring_editor SECONDS [EDITOR OPTION...]

#include "EditorOptions.h"
#include "ErrorBox.h"
#include "QtMessageBoxes.h"
#include "Services.h"
#include "ZarevoZode.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool number = false;
    const int seconds = arguments.size() >= 2 ? arguments[1].toInt(&number) : 0;
    if (!number || seconds <= 0) {
        std::fputs("usage: monitoring_editor SECONDS [EDITOR OPTION...]\n", stderr);
        return 2;
    }
    const auto options = scandeck::parseEditorOptions(QStringList{arguments[0]} + arguments.mid(2));
    if (!options) {
        std::fprintf(stderr, "monitoring_editor: %s\n", options.error().c_str());
        return 2;
    }
    scandeck::QtMessageBoxes boxes;
    int status = 1;
    scandeck::runGuarded(boxes, nullptr, [&] {
        const QString exeDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
        scandeck::TZarevoZodeWork window(scandeck::makeDefaultServices(exeDir, *options));
        window.show();
        auto* monitoring = window.findChild<QCheckBox*>(QStringLiteral("MonOnOff"));
        if (monitoring == nullptr) {
            return;
        }
        monitoring->click();
        QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
        status = QApplication::exec();
    });
    return status;
}
