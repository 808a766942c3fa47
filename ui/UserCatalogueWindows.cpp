/*
 * Turns APPDATA into the catalogue's path with forward slashes; an unset or relative value gives
 * an empty text.
 */
#include "UserCatalogue.h"

#include <QDir>

namespace scandeck {

QString userCatalogueFile() {
    const QString appData = qEnvironmentVariable("APPDATA");
    if (!QDir::isAbsolutePath(appData)) {
        return {};
    }
    return QDir::cleanPath(QDir::fromNativeSeparators(appData) +
                           QStringLiteral("/ScanDeck/DEDIrazud.ini"));
}

} // namespace scandeck
