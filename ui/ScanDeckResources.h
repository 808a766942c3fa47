#pragma once

#include <QIcon>

/// Registers the icon, the pictures and the messages' plural forms compiled into the ui library
/// (needed once, before use).
void initScanDeckResources();

/// The application's icon, compiled in as pixels: showing it decodes no picture.
QIcon scanDeckIcon();
