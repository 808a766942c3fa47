#!/usr/bin/env bash
# Makes the Windows installer from a Windows build: installs the build into a staging folder
# (cmake/WindowsInstall.cmake), gives the README and the licence the form Notepad opens, lists
# the files for packaging/windows/scandeck.nsi and runs makensis. Prints the installer's path as
# its last line.
#
#   scripts/windows-installer.sh [WINDOWS_BUILD]      (default build/windows)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/windows}
stage=$build/stage
rm -rf "$stage"
cmake --install "$build" --prefix "$stage" >/dev/null
# The libraries come with their symbols (the compiler's runtime with its debugging information);
# the installed programs need none of them.
find "$stage" -type f \( -name '*.dll' -o -name '*.exe' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

# Text files with Windows' line ends; the README's byte-order mark tells every Notepad that it
# is UTF-8 (it has arrows and dashes).
to_windows_text() { sed 's/$/\r/' "$1"; }
{
    printf '\xef\xbb\xbf'
    to_windows_text "$stage/README.md"
} >"$stage/README.txt"
to_windows_text "$stage/LICENSE" >"$stage/LICENSE.txt"
rm "$stage/README.md" "$stage/LICENSE"

version=$(sed -n 's/^project(ScanDeck VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
files=$build/installer-files.nsh
windows_path() { local path=${1#./}; echo "${path//\//\\}"; }
# The staged files in three kinds: the programs and libraries; the technician's documents (the
# catalogue and the examples), put only where none is yet, so that a reinstall keeps the
# technician's changes; the rest, written on every install. The uninstaller removes the programs
# and libraries, and every other file only while it holds what was installed (the macro
# DeleteIfInstalled); then the folders, from the deepest up, where they are empty.
kind_of() {
    case $1 in
    *.exe | *.dll) echo program ;;
    ./DEDIrazud.ini | ./examples/*) echo document ;;
    *) echo text ;;
    esac
}
{
    echo '!macro InstallFiles'
    (cd "$stage" && find . -type f | sort) | while read -r file; do
        folder=$(dirname "$file")
        [[ $folder == . ]] && folder= || folder="\\$(windows_path "$folder")"
        echo "    SetOutPath \"\$INSTDIR$folder\""
        if [[ $(kind_of "$file") == document ]]; then
            echo '    SetOverwrite off'
            echo "    File \"$PWD/$stage/${file#./}\""
            echo '    SetOverwrite on'
        else
            echo "    File \"$PWD/$stage/${file#./}\""
        fi
    done
    # shellcheck disable=SC2016 # $INSTDIR is makensis's
    echo '    SetOutPath "$INSTDIR"'
    echo '!macroend'
    echo '!macro UninstallFiles'
    (cd "$stage" && find . -type f | sort) | while read -r file; do
        if [[ $(kind_of "$file") == program ]]; then
            echo "    Delete \"\$INSTDIR\\$(windows_path "$file")\""
        else
            echo "    !insertmacro DeleteIfInstalled \"$(windows_path "$file")\" \"$PWD/$stage/${file#./}\""
        fi
    done
    (cd "$stage" && find . -mindepth 1 -type d | sort -r) | while read -r folder; do
        echo "    RMDir \"\$INSTDIR\\$(windows_path "$folder")\""
    done
    echo '!macroend'
} >"$files"

setup=$PWD/$build/ScanDeck-Setup-$version.exe
makensis -V2 -DVERSION="$version" -DSTAGE="$PWD/$stage" -DFILES="$PWD/$files" \
    -DSOURCE="$PWD" -DOUTFILE="$setup" packaging/windows/scandeck.nsi >&2
echo "$setup"
