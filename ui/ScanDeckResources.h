#pragma once

/// Registers the icon, the pictures and the messages' plural forms compiled into the ui library
/// (needed once, before use).
void initScanDeckResources();
