#pragma once

#include <cstdint>

/// A picture as pixels compiled into the program: premultiplied ARGB32, one 32-bit value per
/// pixel, `width` pixels a row, rows from the top.
struct IconPixels {
    int width;
    int height;
    const std::uint32_t* argb;
};

/// The application's icon, made at build time from resources/scandeck.png.
extern const IconPixels kScanDeckIconPixels;
