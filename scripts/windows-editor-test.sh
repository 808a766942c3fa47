#!/usr/bin/env bash
# The real editor, used as a technician uses it, on Windows (under Wine, on its virtual desktop)
# and on Linux (on X11): it loads the example module through its list's menu and file dialog,
# saves it under a new name the same way, and the two saved files must be the same bytes, those
# of the module as it was loaded. Keys and clicks come from xdotool.
#
#   scripts/windows-editor-test.sh [WINDOWS_BUILD [LINUX_BIN]]   (default build/windows, build/dev/bin)
#
# Needs an X display; run it under xvfb-run when there is none. The Linux editor watches the
# simulated drive (--simulate), so it starts no port helper.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${1:-build/windows}")
linux_bin=$(realpath "${2:-build/dev/bin}")
work=$(mktemp -d /var/tmp/scandeck-editor.XXXXXX)
export WINEPREFIX=${SCANDECK_WINE_PREFIX:-/var/cache/scandeck/windows/wine-prefix} WINEDEBUG=-all
editor=
trap '[[ -n $editor ]] && kill "$editor" 2>/dev/null; rm -rf "$work"' EXIT

cp examples/example-module.bin "$work/loaded.bin"
cp examples/selfscan-with-error.txt "$work/scenario.txt"

fail() {
    echo "windows-editor-test: $*" >&2
    exit 1
}

# How long a file dialog takes to open: Wine's first one takes seconds.
dialogWait=2

# Opens the list's menu from the keyboard and picks the first entry of its submenu `index`
# (Load is the fifth entry, Save the sixth).
pickFromMenu() {
    xdotool mousemove 400 300 click 1
    sleep 1
    xdotool key Menu
    sleep 1
    for ((i = 0; i < $1; ++i)); do
        xdotool key Down
    done
    xdotool key Right Return
    sleep "$dialogWait"
}

# Types `path` into the file dialog that has just opened, and accepts it.
answerDialog() {
    xdotool type --delay 20 "$1"
    sleep 0.5
    xdotool key Return
    sleep 3
}

# Loads loaded.bin and saves it as `saved`, with the editor that `start` starts.
loadAndSave() {
    local name=$1 loaded=$2 saved=$3
    shift 3
    "$@" >"$work/$name.log" 2>&1 &
    editor=$!
    sleep 8
    kill -0 "$editor" 2>/dev/null || fail "the $name editor ended at once: $(cat "$work/$name.log")"
    pickFromMenu 5
    answerDialog "$loaded"
    pickFromMenu 6
    answerDialog "$saved"
    # ImageMagick's import, not xwd: xwd draws a window that lies wholly inside another as black.
    import -window root "$build/editor-$name.png" 2>/dev/null || true
    kill "$editor" 2>/dev/null || true
    wait "$editor" 2>/dev/null || true
    editor=
}

echo "== the Linux editor loads and saves"
loadAndSave linux "$work/loaded.bin" "$work/saved-linux.bin" \
    "$linux_bin/scandeck" -platform xcb --simulate "$work/scenario.txt"
[[ -f "$work/saved-linux.bin" ]] || fail "the Linux editor saved nothing"

echo "== the Windows editor loads and saves"
dialogWait=8
windowsWork="Z:${work//\//\\}"
loadAndSave windows "$windowsWork\\loaded.bin" "$windowsWork\\saved-windows.bin" \
    "$build/wine-run.sh" explorer /desktop=ScanDeckEditor,1000x740 "$build/bin/scandeck.exe" \
    -platform windows:fontengine=freetype
wineserver -k 2>/dev/null || true
[[ -f "$work/saved-windows.bin" ]] || fail "the Windows editor saved nothing"

cmp "$work/saved-linux.bin" "$work/saved-windows.bin" ||
    fail "the Windows editor saved other bytes than the Linux editor"
cmp "$work/loaded.bin" "$work/saved-windows.bin" ||
    fail "the saved module differs from the module loaded"
echo "== the editors saved the same $(stat -c %s "$work/saved-windows.bin") bytes"
