#include "ScanDeckResources.h"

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
    return QIcon::fromTheme(QStringLiteral("scandeck"),
                            QIcon(QStringLiteral(":/images/scandeck.png")));
}
