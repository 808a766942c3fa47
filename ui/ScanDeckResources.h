#pragma once

/// Registers the icon and pictures compiled into the ui library (needed once, before use).
void initScanDeckResources();
