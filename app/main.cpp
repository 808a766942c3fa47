#include "CloseOnceExposed.h"
#include "ErrorBox.h"
#include "QtMessageBoxes.h"
#include "RecordOption.h"
#include "ScanDeckResources.h"
#include "ZarevoZode.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    addRecordOption(options);
    options.process(app);
    QtMessageBoxes boxes;
    runGuarded(boxes, nullptr, [&app, &options] {
        initScanDeckResources();
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/scandeck.png")));
        const QString exeDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
        WindowServices services = makeDefaultServices(exeDir);
        services.record = recordFromOptions(options);
        TZarevoZodeWork window(std::move(services));
        window.show();
        // For scripts/startup-bench.sh only.
        if (qEnvironmentVariableIntValue("SCANDECK_EXIT_AFTER_SHOW") == 1) {
            closeOnceExposed(window);
        }
        app.exec();
    });
    return 0;
}
