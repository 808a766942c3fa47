#pragma once

#include <QString>

namespace scandeck {

/// The user's own copy of the catalogue, read in place of the one beside the program when it
/// exists: on Windows "%APPDATA%\ScanDeck\DEDIrazud.ini" (the user's roaming application data),
/// on Linux "$XDG_CONFIG_HOME/scandeck/DEDIrazud.ini" ("~/.config/scandeck" when the variable is
/// unset or not absolute). Empty when the system names no such folder.
QString userCatalogueFile();

} // namespace scandeck
