#include "ScanDeckResources.h"

#include "IconPixels.h"

#include <QImage>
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
    const IconPixels& icon = kScanDeckIconPixels;
    const QImage pixels(reinterpret_cast<const uchar*>(icon.argb), icon.width, icon.height,
                        static_cast<qsizetype>(icon.width) *
                            static_cast<qsizetype>(sizeof *icon.argb),
                        QImage::Format_ARGB32_Premultiplied);
    return QIcon(QPixmap::fromImage(pixels));
}
