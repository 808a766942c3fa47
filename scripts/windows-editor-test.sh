#!/usr/bin/env bash
# The real editor, used as a technician uses it, on Windows (under Wine, on its virtual desktop)
# and on Linux (on X11): it loads the example module through its list's menu and file dialog,
# saves it under a new name the same way, and the two saved files must be the same bytes, those
# of the module as it was loaded. The Windows editor, watching a scenario with a Cyrillic name
# and recording the run into a Cyrillic folder (--record),
# then saves its log through the Log page's menu and its native dialog and must live on (its
# window stays, saves the module once more and closes from the keyboard); and at
# 150 %, told a --channel, it must open inside a 1024x768 screen with a module named on its
# command line in its list. Keys and clicks come from xdotool.
#
#   scripts/windows-editor-test.sh [WINDOWS_BUILD [LINUX_BIN]]   (default build/windows, build/dev/bin)
#
# Needs an X display; run it under xvfb-run when there is none. The Linux editor watches the
# simulated drive (--simulate), so it starts no port helper.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/common.sh
source scripts/lib/common.sh

build=$(realpath "${1:-build/windows}")
linux_bin=$(realpath "${2:-build/dev/bin}")
work=$(mktemp -d /var/tmp/scandeck-editor.XXXXXX)
# Wine reads the command line's bytes as UTF-8 in a UTF-8 locale only.
export LC_ALL=C.UTF-8
export WINEPREFIX=${SCANDECK_WINE_PREFIX:-/var/cache/scandeck/windows/wine-prefix} WINEDEBUG=-all
# The editor plays its sound under Wine too: it must stay silent.
wine_without_sound
editor=
trap '[[ -n $editor ]] && kill "$editor" 2>/dev/null; rm -rf "$work"' EXIT

cp examples/example-module.bin "$work/loaded.bin"
cp examples/selfscan-with-error.txt "$work/scenario.txt"
# A scenario whose name Windows' narrow command line cannot hold.
cyrillicScenario=$'\xd1\x81\xd1\x86\xd0\xb5\xd0\xbd\xd0\xb0\xd1\x80\xd0\xb8\xd0\xb9.txt'
cp examples/selfscan-with-error.txt "$work/$cyrillicScenario"
# A folder for the record of the run, also with a name that needs the wide command line.
cyrillicFolder=$'\xd0\xb7\xd0\xb0\xd0\xbf\xd0\xb8\xd1\x81\xd0\xb8'
mkdir "$work/$cyrillicFolder"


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

# With logging, sound and monitoring on, saves the Log page through its own menu as `path`,
# as a technician does: the native save dialog runs inside the menu's handler. Clicks are at
# the controls' places in the Windows editor at 100 %.
saveLogThroughMenu() {
    local control
    for control in "301 491" "301 507" "301 459"; do # Enabled logging, Play sound, On/Off
        read -r -a at <<<"$control"
        xdotool mousemove "${at[@]}" click 1
        sleep 0.5
    done
    sleep 3
    xdotool mousemove 250 158 click 1 # the Log page
    sleep 1
    xdotool mousemove 400 300 click 3
    sleep 1
    xdotool key Up Return # "Save log as…", the menu's last entry
    sleep "$dialogWait"
    answerDialog "$1"
}

# Loads loaded.bin and saves it as `saved`, with the editor that `start` starts; saves the log
# too when `savedLog` is set.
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
    if [[ -n ${savedLog:-} ]]; then
        saveLogThroughMenu "$savedLog"
        sleep 2
        # The log is written before the menu's code runs on: the editor must live on and answer.
        editorWindowOpen || fail "the $name editor's window is gone after saving its log"
        xdotool mousemove 186 158 click 1 # back to the list's page
        sleep 1
        pickFromMenu 6
        answerDialog "$savedAfterLog"
    fi
    # ImageMagick's import, not xwd: xwd draws a window that lies wholly inside another as black.
    import -window root "$build/editor-$name.png" 2>/dev/null || true
    if [[ -n ${savedLog:-} ]]; then
        closeEditorWindow || fail "the $name editor did not close normally"
    fi
    kill "$editor" 2>/dev/null || true
    wait "$editor" 2>/dev/null || true
    editor=
}

# Whether the editor's window is on the screen (Wine's windows lie inside its desktop's).
editorWindowOpen() {
    xwininfo -root -tree | grep -q '"Editing Selfscan'
}

# Closes the editor's window as its user does, from the keyboard, and waits until it is gone.
closeEditorWindow() {
    xdotool mousemove 400 300 click 1
    sleep 0.5
    xdotool key alt+F4
    for ((second = 0; second < 20; ++second)); do
        editorWindowOpen || return 0
        sleep 1
    done
    return 1
}

echo "== the Linux editor loads and saves"
loadAndSave linux "$work/loaded.bin" "$work/saved-linux.bin" \
    "$linux_bin/scandeck" -platform xcb --simulate "$work/scenario.txt"
[[ -f "$work/saved-linux.bin" ]] || fail "the Linux editor saved nothing"

echo "== the Windows editor loads and saves"
dialogWait=8
windowsWork="Z:${work//\//\\}"
savedLog="$windowsWork\\run-log.txt"
savedAfterLog="$windowsWork\\saved-after-log.bin"
loadAndSave windows "$windowsWork\\loaded.bin" "$windowsWork\\saved-windows.bin" \
    "$build/wine-run.sh" explorer /desktop=ScanDeckEditor,1000x740 "$build/bin/scandeck.exe" \
    -platform windows:fontengine=freetype --simulate "$windowsWork\\$cyrillicScenario" \
    --record "$windowsWork\\$cyrillicFolder\\"
wineserver -k 2>/dev/null || true
[[ -f "$work/saved-windows.bin" ]] || fail "the Windows editor saved nothing"
if grep -q "Unhandled" "$work/windows.log"; then
    fail "the Windows editor crashed: $(grep Unhandled "$work/windows.log")"
fi
[[ -s "$work/run-log.txt" ]] || fail "the Windows editor saved no log through the Log page's menu"
cmp "$work/loaded.bin" "$work/saved-after-log.bin" ||
    fail "the Windows editor saved no module after saving its log"
[[ -n $(find "$work/$cyrillicFolder" -type f -size +0 -print -quit) ]] ||
    fail "the Windows editor wrote no record into the folder named by --record"

echo "== the Windows editor at 150 % with --channel opens inside the screen with the module named on its command line"
# Wine's 150 %: 144 dots an inch. The first start after a change rebuilds Wine's font cache.
setWineDpi() {
    "$build/wine-run.sh" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
        /d "$1" /f >/dev/null 2>&1
    wineserver -w
}
setWineDpi 144
trap '[[ -n $editor ]] && kill "$editor" 2>/dev/null; setWineDpi 96; rm -rf "$work"' EXIT
cyrillicModule=$'\xd0\xbc\xd0\xbe\xd0\xb4\xd1\x83\xd0\xbb\xd1\x8c.bin'
cp "$work/loaded.bin" "$work/$cyrillicModule"
"$build/wine-run.sh" explorer /desktop=ScanDeckScaled,1024x768 "$build/bin/scandeck.exe" \
    -platform windows:fontengine=freetype --channel default "$windowsWork\\$cyrillicModule" \
    >"$work/scaled.log" 2>&1 &
editor=$!
placed=
for ((second = 0; second < 150; ++second)); do
    placed=$(xwininfo -root -tree | sed -n 's/.*"Editing Selfscan.*  \([0-9]*\)x\([0-9]*\)+-\{0,1\}[0-9]*+-\{0,1\}[0-9]*  +\(-\{0,1\}[0-9]*\)+\(-\{0,1\}[0-9]*\)$/\1 \2 \3 \4/p')
    [[ -n $placed ]] && break
    sleep 1
done
[[ -n $placed ]] || fail "the scaled editor opened no window: $(cat "$work/scaled.log")"
sleep 8
import -window root "$build/editor-scaled.png" 2>/dev/null || true
read -r width height left top <<<"$placed"
((left >= 0 && top >= 0 && left + width <= 1024 && top + height <= 768)) ||
    fail "at 150 % the window (${width}x$height at $left,$top) runs off the 1024x768 screen"
echo "== the window, ${width}x$height at $left,$top, lies inside the screen"
pickFromMenu 6
answerDialog "$windowsWork\\named.bin"
kill "$editor" 2>/dev/null || true
wait "$editor" 2>/dev/null || true
editor=
wineserver -k 2>/dev/null || true
cmp "$work/loaded.bin" "$work/named.bin" ||
    fail "the module named on the command line was not the one in the list"

cmp "$work/saved-linux.bin" "$work/saved-windows.bin" ||
    fail "the Windows editor saved other bytes than the Linux editor"
cmp "$work/loaded.bin" "$work/saved-windows.bin" ||
    fail "the saved module differs from the module loaded"
echo "== the editors saved the same $(stat -c %s "$work/saved-windows.bin") bytes"
