#!/usr/bin/env bash
# Makes the Wine prefix that the Windows build's programs and tests run in, once: a 64-bit
# prefix with Wine's own fonts where Windows programs look for them (Debian's Wine does not
# find them otherwise, and Qt falls back to a serif font).
#
#   scripts/wine-prefix.sh PREFIX
set -euo pipefail
prefix=${1:?usage: $0 PREFIX}
export WINEPREFIX=$prefix WINEDEBUG=-all
if [[ ! -f "$prefix/.scandeck-ready" ]]; then
    mkdir -p "$prefix"
    wineboot --init >/dev/null 2>&1
    wineserver --wait
    cp /usr/share/wine/fonts/*.ttf "$prefix/drive_c/windows/Fonts/"
    touch "$prefix/.scandeck-ready"
fi
