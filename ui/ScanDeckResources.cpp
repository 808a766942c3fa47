#include "ScanDeckResources.h"

#include <QImageReader>
#include <QPixmap>
#include <QString>
#include <QtGlobal>

// A static library's resources are not registered by themselves.
static void registerResources() {
    Q_INIT_RESOURCE(scandeck);
    Q_INIT_RESOURCE(scandeck_translations);
}

void initScanDeckResources() {
    static const bool registered = [] {
        registerResources();
        return true;
    }();
    (void)registered;
}

QIcon scanDeckIcon() {
    initScanDeckResources();
    // Read as the PNG it is: a reader left to find the format asks every image plugin, and so
    // loads them all (and the libraries they use) at start-up, before any picture needs one.
    QImageReader reader(QStringLiteral(":/images/scandeck.png"), "png");
    reader.setAutoDetectImageFormat(false);
    return QIcon(QPixmap::fromImage(reader.read()));
}
