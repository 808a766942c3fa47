#include "CloseOnceExposed.h"
#include "EditorOptions.h"
#include "ErrorBox.h"
#include "QtMessageBoxes.h"
#include "ScanDeckResources.h"
#include "ZarevoZode.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const auto options = parseEditorOptions(QCoreApplication::arguments());
    if (!options) {
        std::fprintf(stderr, "scandeck: %s\n", options.error().c_str());
        return 1;
    }
    if (!options->help.isEmpty()) {
        std::fputs(options->help.toLocal8Bit().constData(), stdout);
        return 0;
    }
    QtMessageBoxes boxes;
    int status = 1; // when the window cannot be made: the error box has said why
    runGuarded(boxes, nullptr, [&options, &status] {
        initScanDeckResources();
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/scandeck.png")));
        const QString exeDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
        TZarevoZodeWork window(makeDefaultServices(exeDir, *options));
        window.show();
        // For scripts/startup-bench.sh only.
        if (qEnvironmentVariableIntValue("SCANDECK_EXIT_AFTER_SHOW") == 1) {
            closeOnceExposed(window);
        }
        status = QApplication::exec();
    });
    return status;
}
