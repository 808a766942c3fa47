#include "CloseOnceExposed.h"
#include "ErrorBox.h"
#include "QtMessageBoxes.h"
#include "ScanDeckResources.h"
#include "ZarevoZode.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QtMessageBoxes boxes;
    runGuarded(boxes, nullptr, [&app] {
        initScanDeckResources();
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/scandeck.png")));
        const QString exeDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
        TZarevoZodeWork window(makeDefaultServices(exeDir));
        window.show();
        // For scripts/startup-bench.sh only.
        if (qEnvironmentVariableIntValue("SCANDECK_EXIT_AFTER_SHOW") == 1) {
            closeOnceExposed(window);
        }
        app.exec();
    });
    return 0;
}
