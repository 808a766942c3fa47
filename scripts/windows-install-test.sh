#!/usr/bin/env bash
# Tries the Windows installer as a technician would, under Wine in a prefix of its own: a silent
# install, a reinstall over a catalogue the technician changed (which stays), the installed editor
# started on Wine's virtual desktop, and a silent uninstall that leaves nothing behind.
#
#   scripts/windows-install-test.sh [SETUP_EXE]   (default build/windows/ScanDeck-Setup-*.exe)
#
# Needs an X display for the editor; run it under xvfb-run when there is none.
set -euo pipefail
cd "$(dirname "$0")/.."

setup=${1:-$(find build/windows -maxdepth 1 -name 'ScanDeck-Setup-*.exe' | sort | head -n 1)}
setup=$(realpath "$setup")
work=$(mktemp -d /var/tmp/scandeck-install.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
./scripts/wine-prefix.sh "$WINEPREFIX"

folder="$WINEPREFIX/drive_c/Program Files/ScanDeck"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/ScanDeck"
fail() {
    echo "windows-install-test: $*" >&2
    exit 1
}

echo "== silent install"
wine "$setup" /S
wineserver --wait
for file in scandeck.exe scandeck-tool.exe scandeck-sound.dll Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll \
    libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll libssp-0.dll platforms/qwindows.dll \
    styles/qwindowsvistastyle.dll imageformats/qjpeg.dll DEDIrazud.ini README.md \
    example-module.bin Uninstall.exe; do
    [[ -f "$folder/$file" ]] || fail "the install has no $file"
done
[[ -f "$menu/ScanDeck.lnk" ]] || fail "the install made no Start-menu entry"
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ScanDeck' >/dev/null ||
    fail "the install did not register its uninstaller"

echo "== reinstall over a changed catalogue"
printf '\r\n[Selfscan Tests]\r\n00F5=The technician'"'"'s own description\r\n' >>"$folder/DEDIrazud.ini"
cp "$folder/DEDIrazud.ini" "$work/edited.ini"
rm "$folder/scandeck-tool.exe"
wine "$setup" /S
wineserver --wait
cmp -s "$work/edited.ini" "$folder/DEDIrazud.ini" || fail "the reinstall replaced the catalogue"
[[ -f "$folder/scandeck-tool.exe" ]] || fail "the reinstall did not put back the tool"

echo "== the installed editor starts"
(cd "$folder" && wine explorer /desktop=ScanDeckInstall,1000x740 scandeck.exe) &
editor=$!
sleep 8
kill -0 "$editor" 2>/dev/null || fail "the installed editor ended at once"
# ImageMagick's import, not xwd: xwd draws a window that lies wholly inside another as black.
if command -v import >/dev/null; then
    import -window root "$PWD/build/windows/installed-editor.png" || true
fi
wineserver -k
wait "$editor" 2>/dev/null || true

echo "== silent uninstall"
wine "$folder/Uninstall.exe" /S
wineserver --wait
sleep 1
wineserver --wait
[[ ! -e "$folder" ]] || fail "the uninstall left $(cd "$folder" && find . | head -n 5 | tr '\n' ' ')"
[[ ! -e "$menu" ]] || fail "the uninstall left the Start-menu folder"
if wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ScanDeck' \
    >/dev/null 2>&1; then
    fail "the uninstall left its registry key"
fi
echo "== the installer passed"
