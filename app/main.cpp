#include "ErrorBox.h"
#include "QtMessageBoxes.h"
#include "ScanDeckResources.h"
#include "ZarevoZode.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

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
        app.exec();
    });
    return 0;
}
