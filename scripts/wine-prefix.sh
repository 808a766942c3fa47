#!/usr/bin/env bash
# Makes the Wine prefix that the Windows build's programs and tests run in, once: a 64-bit
# prefix with Wine's own fonts where Windows programs look for them (Debian's Wine does not
# find them otherwise, and Qt falls back to a serif font). It is made under a lock beside it in
# a folder of its own and renamed into place once Wine has finished with it, so a making that
# stops half-way, or two at once, never leave a half-made prefix.
#
#   scripts/wine-prefix.sh PREFIX
set -euo pipefail
# shellcheck source=lib/common.sh
source "$(dirname "$0")/lib/common.sh"
# shellcheck source=lib/cache.sh
source "$(dirname "$0")/lib/cache.sh"

[[ $# -eq 1 ]] || fail "usage: $0 PREFIX"
prefix=$(realpath -m "$1")
export WINEDEBUG=-all
wine_without_sound
[[ -f "$prefix/.scandeck-ready" ]] && exit 0

cache_lock "$prefix.lock"
[[ -f "$prefix/.scandeck-ready" ]] && exit 0
work=$(cache_work_folder "$prefix")
made=$work/prefix
trap 'WINEPREFIX=$made wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
WINEPREFIX=$made wineboot --init >"$work/wineboot.log" 2>&1 || {
    tail -n 40 "$work/wineboot.log" >&2
    fail "wineboot could not make the prefix"
}
WINEPREFIX=$made wineserver --wait
[[ -f "$made/system.reg" && -d "$made/drive_c/windows/Fonts" ]] || fail "wineboot left no whole prefix"
cp /usr/share/wine/fonts/*.ttf "$made/drive_c/windows/Fonts/"
touch "$made/.scandeck-ready"
cache_publish "$made" "$prefix"
