/*
 * Builds the path of the user's catalogue from the environment without looking whether the file
 * exists; the window checks that before using it.
 */
#include "UserCatalogue.h"

#include <QDir>

namespace scandeck {

QString userCatalogueFile() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(config)) {
        const QString home = qEnvironmentVariable("HOME");
        if (!QDir::isAbsolutePath(home)) {
            return {};
        }
        config = home + QStringLiteral("/.config");
    }
    return QDir::cleanPath(config + QStringLiteral("/scandeck/DEDIrazud.ini"));
}

} // namespace scandeck
