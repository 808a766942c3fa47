#!/usr/bin/env bash
# Tries the Windows installer as a technician would, under Wine in a prefix of its own:
#
#   - a silent install under Program Files: the files, the Start-menu entries and their command
#     lines, "Installed apps" (icon, version, publisher), "Open with" for module files beside
#     the extension's default program, the programs' icon and version resources; the folder
#     keeps the rights it inherits there
#   - a reinstall over a catalogue and an example module the technician changed (which stay)
#   - the installed editor started from both Start-menu entries' command lines and through
#     the module file type, as Explorer's "Open with" starts it
#   - the uninstall, which keeps the changed files and removes everything else
#   - an install into C:\ScanDeck: the folder gets Program Files' rights (icacls is replaced by
#     a stand-in that notes its command line: Wine keeps no rights to check), and with a Qt
#     prefix planted above it (C:\lib, C:\plugins) the editor loads its own plug-ins because of
#     qt.conf, and the planted one without it; a file the technician put there survives the
#     uninstall
#   - folders the installer refuses (one with someone else's files; one icacls fails on)
#   - the installer's and the uninstaller's pages, driven with keys on Wine's virtual desktop,
#     each one a screenshot build/windows/setup-*.png, and the editor after an install as
#     build/windows/installed-*.png
#
#   scripts/windows-install-test.sh [SETUP_EXE]   (default build/windows/ScanDeck-Setup-*.exe)
#
# Needs an X display; run it under xvfb-run when there is none. Under Wine the editor draws
# with Qt's FreeType font engine, since Wine's GDI drops a leading capital I; on Windows the
# program keeps Windows' own engine.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/common.sh
source scripts/lib/common.sh

setup=${1:-$(find build/windows -maxdepth 1 -name 'ScanDeck-Setup-*.exe' | sort | head -n 1)}
setup=$(realpath "$setup")
# The project's version, as CMake gave it to the build that made the installer.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$(dirname "$setup")/CMakeCache.txt" 2>/dev/null)
[[ -n "$version" ]] || fail "no Windows build beside $setup tells the project's version"
pictures=$PWD/build/windows
work=$(mktemp -d /var/tmp/scandeck-install.XXXXXX)
# winemenubuilder would make desktop entries for the Start menu in this machine's home folder.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;icacls.exe=n"
wine_without_sound
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
./scripts/wine-prefix.sh "$WINEPREFIX"

drive=$WINEPREFIX/drive_c
folder="$drive/Program Files/ScanDeck"
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/ScanDeck"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ScanDeck'
qt_font=(-platform windows:fontengine=freetype)

# The stand-in for icacls: notes its command line in C:\icacls-calls.txt and fails while
# C:\icacls-fails exists.
cat >"$work/icacls.c" <<'EOF'
#include <stdio.h>
#include <windows.h>
int main(void) {
    FILE* calls = fopen("C:\\icacls-calls.txt", "a");
    fprintf(calls, "%s\n", GetCommandLineA());
    fclose(calls);
    return GetFileAttributesA("C:\\icacls-fails") == INVALID_FILE_ATTRIBUTES ? 0 : 5;
}
EOF
x86_64-w64-mingw32-gcc-posix -O2 -o "$drive/windows/system32/icacls.exe" "$work/icacls.c"
icacls_calls=$drive/icacls-calls.txt

# Runs the installer silently with the arguments $@; its exit status is the function's.
install_silently() {
    local status=0
    wine "$setup" /S "$@" || status=$?
    wineserver --wait
    return "$status"
}
uninstall_silently() {
    local started=$SECONDS
    wine "$1/Uninstall.exe" /S
    wineserver --wait
    # The uninstaller runs from a copy in the temporary folder, which then deletes the original.
    sleep 1
    wineserver --wait
    echo "uninstalled in $((SECONDS - started)) s"
}
# Field $2 of shortcut $1 as lnkinfo shows it ("Local path", "Command line arguments" ...).
shortcut_field() {
    lnkinfo "$1" | sed -n "s/^\t$2\t*: //p"
}
# Value $2 of registry key $1 (the key's default value when $2 is empty), or nothing.
registry_value() {
    local which=(/v "$2") name=$2
    [[ -n $2 ]] || which=(/ve) name='(Default)'
    wine reg query "$1" "${which[@]}" 2>/dev/null | tr -d '\r' |
        awk -v name="$name" '$1 == name && $2 ~ /^REG_/ { sub(/^ *[^ ]+ +REG_[A-Z_]+ */, ""); print }'
}
uninstall_value() { registry_value "$uninstall_key" "$1"; }
# The version resource's strings of program $1, as "Name=Value" lines.
version_strings() {
    wrestool --extract --raw --type=16 "$1" | strings -el |
        awk 'prev != "" { print prev "=" $0; prev = "" } /^(CompanyName|FileDescription|FileVersion|ProductName|ProductVersion|OriginalFilename)$/ { prev = $0 }'
}
# Starts the installed editor in folder $2 with the arguments ${@:3} on a virtual desktop;
# fails when it has ended after 8 s, else takes the screenshot build/windows/installed-$1.png
# and ends it.
editor_stays_open() {
    local name=$1 in=$2 editor
    shift 2
    (cd "$in" && wine explorer /desktop=ScanDeckInstall,1000x740 scandeck.exe "${qt_font[@]}" "$@") &
    editor=$!
    sleep 8
    kill -0 "$editor" 2>/dev/null || fail "the installed editor ended at once (arguments: $*)"
    # ImageMagick's import, not xwd: xwd draws a window that lies wholly inside another as black.
    if command -v import >/dev/null; then
        import -window root "$pictures/installed-$name.png" || true
    fi
    wineserver -k
    wait "$editor" 2>/dev/null || true
}
# The folder from which the editor in folder $1 loads the windows platform plug-in.
platform_plugin_folder() {
    local log=$work/loaddll.log editor
    : >"$log"
    # timeout: on a busy machine the editor was seen to outlive wineserver -k.
    (cd "$1" && WINEDEBUG=+loaddll timeout 90 wine scandeck.exe "${qt_font[@]}" >"$log" 2>&1) &
    editor=$!
    for _ in $(seq 120); do
        grep -aq 'qwindows\.dll' "$log" && break
        sleep 0.5
    done
    wineserver -k 2>/dev/null || true
    wait "$editor" 2>/dev/null || true
    grep -a 'Loaded L".*qwindows\.dll"' "$log" | sed 's/.*Loaded L"\(.*\)\\\\qwindows\.dll".*/\1/; s/\\\\/\\/g'
}
# The files left in folder $1, relative to it, sorted, one a line.
files_in() { (cd "$1" && find . -type f | sed 's|^\./||' | sort); }

# "Open with" must leave an extension's default program as it is.
classes='HKLM\Software\Classes'
wine reg add "$classes\.bin" /ve /d HexEditor.bin /f >/dev/null

note "silent install under Program Files"
install_silently
for file in scandeck.exe scandeck-tool.exe scandeck-sound.dll Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll \
    libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll libssp-0.dll platforms/qwindows.dll \
    styles/qwindowsvistastyle.dll imageformats/qjpeg.dll DEDIrazud.ini qt.conf README.txt \
    LICENSE.txt examples/example-module.bin examples/selfscan-with-error.txt Uninstall.exe; do
    [[ -f "$folder/$file" ]] || fail "the install has no $file"
done
# Notepad's form: Windows' line ends (the README with UTF-8's byte-order mark).
[[ $(head -c 3 "$folder/README.txt" | od -An -tx1 | tr -d ' ') == efbbbf ]] ||
    fail "README.txt has no UTF-8 byte-order mark"
for file in README.txt LICENSE.txt; do
    ! grep -q $'[^\r]$' "$folder/$file" || fail "$file has lines without Windows' line end"
done
grep -q 'MIT License' "$folder/LICENSE.txt" || fail "LICENSE.txt is not the MIT licence"
[[ ! -e $icacls_calls ]] || fail "the install changed the rights of a folder under Program Files"

note "the Start-menu entries"
exe='C:\Program Files\ScanDeck\scandeck.exe'
scenario='C:\Program Files\ScanDeck\examples\selfscan-with-error.txt'
module='C:\Program Files\ScanDeck\examples\example-module.bin'
# entry | target | arguments
while IFS='|' read -r entry target arguments; do
    link="$menu/$entry.lnk"
    [[ -f $link ]] || fail "the Start menu has no entry \"$entry\""
    [[ $(shortcut_field "$link" 'Local path') == "$target" ]] ||
        fail "\"$entry\" starts '$(shortcut_field "$link" 'Local path')', not '$target'"
    [[ $(shortcut_field "$link" 'Command line arguments') == "$arguments" ]] ||
        fail "\"$entry\" has the arguments '$(shortcut_field "$link" 'Command line arguments')', not '$arguments'"
    [[ $(shortcut_field "$link" 'Working directory') == 'C:\Program Files\ScanDeck' ]] ||
        fail "\"$entry\" does not start in the program's folder"
done <<EOF
ScanDeck|$exe|
ScanDeck (simulated drive)|$exe|--simulate "$scenario" "$module"
ScanDeck README|C:\\Program Files\\ScanDeck\\README.txt|
Uninstall ScanDeck|C:\\Program Files\\ScanDeck\\Uninstall.exe|
EOF

note "Installed apps: icon, version, publisher"
# value | expected
while IFS='|' read -r value expected; do
    [[ $(uninstall_value "$value") == "$expected" ]] ||
        fail "the uninstall key's $value is '$(uninstall_value "$value")', not '$expected'"
done <<EOF
DisplayName|ScanDeck
DisplayVersion|$version
Publisher|ScanDeck
DisplayIcon|$exe,0
UninstallString|"C:\\Program Files\\ScanDeck\\Uninstall.exe"
EOF
[[ $(uninstall_value EstimatedSize) =~ ^0x[0-9a-f]+$ ]] || fail "the uninstall key has no EstimatedSize"

note "Open with for module files, beside the default program"
[[ $(registry_value "$classes\.bin" '') == HexEditor.bin ]] ||
    fail "the install changed the default program of .bin to '$(registry_value "$classes\.bin" '')'"
for extension in .bin .rpm .dmp; do
    wine reg query "$classes\\$extension\OpenWithProgids" /v ScanDeck.Module >/dev/null 2>&1 ||
        fail "$extension does not offer ScanDeck under Open with"
done
command=$(registry_value "$classes\ScanDeck.Module\shell\open\command" '')
[[ $command == "\"$exe\" \"%1\"" ]] || fail "ScanDeck opens a module with '$command'"

note "the programs' icon and version resources"
icotool --list resources/scandeck.ico >"$work/icon.expected"
for program in scandeck scandeck-tool; do
    wrestool --extract --type=14 "$folder/$program.exe" >"$work/$program.ico" ||
        fail "$program.exe has no icon"
    icotool --list "$work/$program.ico" | diff -u "$work/icon.expected" - >&2 ||
        fail "$program.exe's icon is not resources/scandeck.ico"
    version_strings "$folder/$program.exe" >"$work/$program.version"
    for expected in "CompanyName=ScanDeck" "ProductName=ScanDeck" "ProductVersion=$version" \
        "FileVersion=$version" "OriginalFilename=$program.exe"; do
        grep -qx "$expected" "$work/$program.version" ||
            fail "$program.exe's version information lacks $expected: $(paste -sd' ' "$work/$program.version")"
    done
    grep -q '^FileDescription=ScanDeck ' "$work/$program.version" ||
        fail "$program.exe's version information has no description"
done

note "the installed editor starts from both entries' command lines and from Open with"
editor_stays_open editor "$folder"
editor_stays_open simulated "$folder" --simulate "$scenario" "$module"
# As Explorer's Open with starts it: through the file type, with the module (the font engine
# then comes through Qt's environment variable, as the command line is the registry's).
(WINEDEBUG=+loaddll QT_QPA_PLATFORM=windows:fontengine=freetype wine explorer /desktop=ScanDeckInstall,1000x740 \
    start /progIDOpen ScanDeck.Module "$module" >"$work/open-with.log" 2>&1) &
opener=$!
sleep 8
grep -aq 'Loaded L"C:\\\\Program Files\\\\ScanDeck\\\\Qt6Widgets\.dll"' "$work/open-with.log" ||
    fail "Open with did not start the installed editor"
if command -v import >/dev/null; then
    import -window root "$pictures/installed-open-with.png" || true
fi
wineserver -k
wait "$opener" 2>/dev/null || true

note "reinstall over a changed catalogue and example module"
printf '\r\n[Selfscan Tests]\r\n00F5=The technician'"'"'s own description\r\n' >>"$folder/DEDIrazud.ini"
printf 'saved by the technician' | dd of="$folder/examples/example-module.bin" conv=notrunc status=none
cp "$folder/DEDIrazud.ini" "$work/edited.ini"
cp "$folder/examples/example-module.bin" "$work/edited.bin"
rm "$folder/scandeck-tool.exe"
install_silently
cmp -s "$work/edited.ini" "$folder/DEDIrazud.ini" || fail "the reinstall replaced the catalogue"
cmp -s "$work/edited.bin" "$folder/examples/example-module.bin" ||
    fail "the reinstall replaced the changed example module"
[[ -f "$folder/scandeck-tool.exe" ]] || fail "the reinstall did not put back the tool"

note "the uninstall keeps what the technician changed"
uninstall_silently "$folder"
[[ $(files_in "$folder") == $'DEDIrazud.ini\nexamples/example-module.bin' ]] ||
    fail "the uninstall left other files than the changed ones: $(files_in "$folder" | paste -sd' ')"
cmp -s "$work/edited.ini" "$folder/DEDIrazud.ini" || fail "the uninstall changed the catalogue"
[[ ! -e "$menu" ]] || fail "the uninstall left the Start-menu folder"
! wine reg query "$uninstall_key" >/dev/null 2>&1 || fail "the uninstall left its registry key"
! wine reg query "$classes\ScanDeck.Module" >/dev/null 2>&1 || fail "the uninstall left its file type"
for extension in .bin .rpm .dmp; do
    ! wine reg query "$classes\\$extension\OpenWithProgids" /v ScanDeck.Module >/dev/null 2>&1 ||
        fail "the uninstall left ScanDeck under Open with for $extension"
done
[[ $(registry_value "$classes\.bin" '') == HexEditor.bin ]] ||
    fail "the uninstall changed the default program of .bin"
rm -rf "$folder"

note "an install into C:\\ScanDeck gets the rights of Program Files"
install_silently '/D=C:\ScanDeck'
own=$drive/ScanDeck
[[ -f $own/scandeck.exe ]] || fail "nothing was installed in C:\\ScanDeck"
expected_call='"C:\windows\system32\icacls.exe" "C:\ScanDeck" /inheritance:r /grant:r *S-1-5-18:(OI)(CI)F *S-1-5-32-544:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX'
[[ $(tr -d '\r' <"$icacls_calls") == "$expected_call" ]] ||
    fail "the install called icacls as '$(cat "$icacls_calls")', not '$expected_call'"
rm "$icacls_calls"

note "qt.conf keeps Qt's plug-ins in the program's folder"
mkdir -p "$drive/lib" "$drive/plugins/platforms"
touch "$drive/lib/libQt6Core.a"
cp "$own/platforms/qwindows.dll" "$drive/plugins/platforms/"
loaded=$(platform_plugin_folder "$own")
[[ $loaded == 'C:\ScanDeck\platforms' ]] ||
    fail "with qt.conf the editor loaded the platform plug-in from '$loaded'"
# Without it the planted prefix wins: the check above is one that can fail.
mv "$own/qt.conf" "$work/qt.conf"
loaded=$(platform_plugin_folder "$own")
[[ $loaded == 'C:\plugins\platforms' ]] ||
    fail "without qt.conf the planted plug-in was not loaded ('$loaded'): the check proves nothing"
mv "$work/qt.conf" "$own/qt.conf"
rm -rf "${drive:?}/lib" "${drive:?}/plugins"

note "the uninstall keeps a file the technician put in the folder"
echo 'a module of my own' >"$own/my-module.bin"
uninstall_silently "$own"
[[ $(files_in "$own") == my-module.bin ]] ||
    fail "the uninstall left other files than the technician's: $(files_in "$own" | paste -sd' ')"
rm -rf "$own"

note "folders the installer refuses"
mkdir -p "$drive/Tools"
echo 'someone else' >"$drive/Tools/notes.txt"
status=0
install_silently '/D=C:\Tools' || status=$?
[[ $status -ne 0 ]] || fail "the install into a folder with someone else's files succeeded"
[[ $(files_in "$drive/Tools") == notes.txt ]] || fail "the refused install changed C:\\Tools"
[[ ! -e $icacls_calls ]] || fail "the refused install changed the rights of C:\\Tools"
touch "$drive/icacls-fails"
status=0
install_silently '/D=C:\Fresh' || status=$?
[[ $status -ne 0 ]] || fail "the install went on although icacls failed"
[[ ! -e "$drive/Fresh" ]] || fail "the install left C:\\Fresh although icacls failed"
rm "$drive/icacls-fails" "$icacls_calls"

note "the installer's pages"
# Welcome, licence, folder (C:\Tools first, which is refused), then the finish page once the
# files are in; Return takes each page's default button. On the finish page "Run ScanDeck" is
# left ticked.
wine explorer /desktop=ScanDeckSetup,800x600 "$setup" &
installer=$!
page_shot() {
    sleep "$2"
    if command -v import >/dev/null; then
        import -window root "$pictures/setup-$1.png" || true
    fi
}
page_shot 1-welcome 6
for page in 2-licence 3-folder; do
    xdotool key Return
    page_shot "$page" 2
done
# A folder with someone else's files is refused in a message box, and the page stays for
# another choice.
xdotool type --delay 20 'C:\Tools'
xdotool key Return
page_shot 3-refused 2
xdotool key Return
sleep 1
xdotool key End shift+Home
xdotool type --delay 20 'C:\Program Files\ScanDeck'
xdotool key Return
for _ in $(seq 60); do
    [[ -f "$folder/Uninstall.exe" ]] && break
    sleep 0.5
done
[[ -f "$folder/Uninstall.exe" ]] || fail "the installer's pages installed nothing"
page_shot 4-finish 3
xdotool key Return
sleep 3
wineserver -k
wait "$installer" 2>/dev/null || true
[[ -f "$menu/ScanDeck (simulated drive).lnk" ]] || fail "the installer's pages made no Start-menu entries"

note "the uninstaller's pages"
# Confirm, then the message that names the changed catalogue, which stays; then Close.
echo '; my own line' >>"$folder/DEDIrazud.ini"
wine explorer /desktop=ScanDeckSetup,800x600 "$folder/Uninstall.exe" &
uninstaller=$!
page_shot 5-uninstall 6
xdotool key Return
page_shot 6-kept 4
xdotool key Return
sleep 1
xdotool key Return
sleep 3
# Closed, the uninstaller may have taken the virtual desktop and Wine's server with it.
wineserver -k 2>/dev/null || true
wait "$uninstaller" 2>/dev/null || true
[[ $(files_in "$folder") == DEDIrazud.ini ]] ||
    fail "the uninstaller's pages left other files than the changed catalogue: $(files_in "$folder" | paste -sd' ')"

note "the installer passed"
