#include "ScanDeckResources.h"

#include <QString>
#include <QtGlobal>

// A static library's resources are not registered by themselves. Q_INIT_RESOURCE declares
// the registering functions where it stands, and they are global: it cannot be used inside a
// namespace.
static void registerResources() {
    Q_INIT_RESOURCE(scandeck);
    Q_INIT_RESOURCE(scandeck_translations);
}

namespace scandeck {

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

} // namespace scandeck
