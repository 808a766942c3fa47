#pragma once

#include <QIcon>

/// Registers the icon, the pictures and the messages' plural forms compiled into the ui library
/// (needed once, before use).
void initScanDeckResources();

/// The application's icon, from the resources.
QIcon scanDeckIcon();
