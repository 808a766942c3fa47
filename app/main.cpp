#include "ErrorBox.h"
#include "QtMessageBoxes.h"
#include "ScanDeckResources.h"
#include "ZarevoZode.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <QWindow>

namespace {

// For the README's screenshot only (scripts/screenshot.sh): with SCANDECK_SCREENSHOT set to a
// file name, the window is drawn into that PNG once it is shown, and the program ends.
void grabOnceShown(TZarevoZodeWork& window) {
    const QString target = qEnvironmentVariable("SCANDECK_SCREENSHOT");
    if (target.isEmpty()) {
        return;
    }
    QTimer::singleShot(500, &window, [&window, target] {
        window.grab().save(target, "PNG");
        window.close();
    });
}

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
        grabOnceShown(window);
        closeOnceExposed(window);
        app.exec();
    });
    return 0;
}
