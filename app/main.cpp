#include "CloseOnceExposed.h"
#include "DisplayStart.h"
#include "EditorOptions.h"
#include "ErrorBox.h"
#include "QtMessageBoxes.h"
#include "ScanDeckResources.h"
#include "StartupText.h"
#include "ZarevoZode.h"

#include <QApplication>
#include <QTimer>

using scandeck::closeOnceExposed;
using scandeck::commandLineArguments;
using scandeck::makeDefaultServices;
using scandeck::openDisplay;
using scandeck::parseEditorOptions;
using scandeck::QtMessageBoxes;
using scandeck::runGuarded;
using scandeck::sayBeforeWindow;
using scandeck::scanDeckIcon;
using scandeck::StartupText;
using scandeck::TZarevoZodeWork;

int main(int argc, char* argv[]) {
    // The command line first: help, the version and a bad option need no display.
    const auto options = parseEditorOptions(commandLineArguments(argc, argv));
    if (!options) {
        sayBeforeWindow(StartupText::Error, QStringLiteral("scandeck: ") +
                                                QString::fromStdString(options.error()) +
                                                QLatin1Char('\n'));
        return 1;
    }
    if (!options->printOnly.isEmpty()) {
        sayBeforeWindow(StartupText::Printed, options->printOnly);
        return 0;
    }
    const auto app = openDisplay(argc, argv);
    QtMessageBoxes boxes;
    int status = 1; // when the window cannot be made: the error box has said why
    runGuarded(boxes, nullptr, [&options, &status] {
        // The desktop finds the entry, and with it the icon and the name, by this name.
        QGuiApplication::setDesktopFileName(QStringLiteral("scandeck"));
        QApplication::setWindowIcon(scanDeckIcon());
        const QString exeDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
        TZarevoZodeWork window(makeDefaultServices(exeDir, *options));
        window.show();
        if (!options->moduleFile.isEmpty()) {
            // Once the loop runs, so that a box about the file opens over the shown window.
            QTimer::singleShot(0, &window,
                               [&window, &options] { window.openModuleFile(options->moduleFile); });
        }
        // For scripts/startup-bench.sh only.
        if (qEnvironmentVariableIntValue("SCANDECK_EXIT_AFTER_SHOW") == 1) {
            closeOnceExposed(window);
        }
        status = QApplication::exec();
    });
    return status;
}
