#pragma once

#include <QIcon>

namespace scandeck {

/// Registers the icon, the pictures and the messages' plural forms compiled into the ui library
/// (needed once, before use).
void initScanDeckResources();

/// The application's icon: the desktop theme's "scandeck", as the package installs it, or the
/// picture compiled into the ui library where the theme has none.
QIcon scanDeckIcon();

} // namespace scandeck
