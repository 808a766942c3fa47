#include "ErrorBox.h"
#include "QtMessageBoxes.h"
#include "ScanDeckResources.h"
#include "ZarevoZode.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <QWindow>

namespace {

// For scripts/startup-bench.sh only: with SCANDECK_EXIT_AFTER_SHOW=1 the program ends as soon as
// its window is exposed. A zero timer checks once per pass of the event loop.
void closeOnceExposed(TZarevoZodeWork& window) {
    if (qEnvironmentVariableIntValue("SCANDECK_EXIT_AFTER_SHOW") != 1) {
        return;
    }
    auto* check = new QTimer(&window);
    QObject::connect(check, &QTimer::timeout, &window, [&window] {
        if (window.windowHandle()->isExposed()) {
            window.close();
        }
    });
    check->start(0);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QtMessageBoxes boxes;
    runGuarded(boxes, nullptr, [&app] {
        initScanDeckResources();
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/scandeck.png")));
        const QString exeDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
        TZarevoZodeWork window(makeDefaultServices(exeDir));
        window.show();
        closeOnceExposed(window);
        app.exec();
    });
    return 0;
}
