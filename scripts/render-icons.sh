#!/usr/bin/env bash
# Renders the application icon resources/scandeck.svg into the PNG sizes of the hicolor theme
# (resources/icons/NxN/scandeck.png). Run it after changing the SVG and commit the PNGs; the
# build itself needs no SVG renderer. Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."

for size in 16 32 48 64 128 256; do
    mkdir -p "resources/icons/${size}x${size}"
    rsvg-convert --width "$size" --height "$size" resources/scandeck.svg \
        --output "resources/icons/${size}x${size}/scandeck.png"
done
