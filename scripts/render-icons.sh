#!/usr/bin/env bash
# Renders the application icon resources/scandeck.svg into the PNG sizes of the hicolor theme
# (resources/icons/NxN/scandeck.png), those into the Windows icon resources/scandeck.ico and the
# Windows installer's picture for its first and last pages (resources/installer-wizard.bmp).
# Run it after changing the SVG and commit the results; the build itself needs no SVG renderer.
# Needs rsvg-convert, icotool and ImageMagick's convert (Debian packages librsvg2-bin, icoutils,
# imagemagick) and the DejaVu fonts, which it installs when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh pictures

for size in 16 32 48 64 128 256; do
    mkdir -p "resources/icons/${size}x${size}"
    rsvg-convert --width "$size" --height "$size" resources/scandeck.svg \
        --output "resources/icons/${size}x${size}/scandeck.png"
done
# The Windows icon: the small sizes as bitmaps, which every Windows draws, 256 as PNG (Vista on).
icotool --create --output resources/scandeck.ico \
    resources/icons/{16x16,32x32,48x48,64x64,128x128}/scandeck.png \
    --raw=resources/icons/256x256/scandeck.png
# The installer's picture: 164 x 314, a 24-bit bitmap, as the installer's pages take it.
convert -size 164x314 xc:'srgb(38,64,89)' resources/icons/128x128/scandeck.png \
    -gravity north -geometry +0+56 -composite \
    -font DejaVu-Sans -fill white -pointsize 20 -annotate +0+200 ScanDeck \
    -type TrueColor BMP3:resources/installer-wizard.bmp
