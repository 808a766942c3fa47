#include "ScanDeckResources.h"

#include <QtGlobal>

// A static library's resources are not registered by themselves.
static void registerResources() {
    Q_INIT_RESOURCE(scandeck);
}

void initScanDeckResources() {
    static const bool registered = [] {
        registerResources();
        return true;
    }();
    (void)registered;
}
