#!/usr/bin/env bash
# Makes the Windows installer from a Windows build: installs the build into a staging folder
# (cmake/WindowsInstall.cmake), lists its files for packaging/windows/scandeck.nsi and runs
# makensis. Prints the installer's path as its last line.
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

version=$(sed -n 's/^project(ScanDeck VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
files=$build/installer-files.nsh
# The installer takes every file but the catalogue, which it puts only where none is yet; the
# uninstaller removes exactly these, then the folders from the deepest up.
{
    echo '!macro InstallFiles'
    (cd "$stage" && find . -type f ! -path ./DEDIrazud.ini | sort) | while read -r file; do
        folder=$(dirname "${file#./}")
        [[ $folder == . ]] && folder= || folder="\\${folder//\//\\}"
        echo "    SetOutPath \"\$INSTDIR$folder\""
        echo "    File \"$PWD/$stage/${file#./}\""
    done
    # shellcheck disable=SC2016 # $INSTDIR is makensis's
    echo '    SetOutPath "$INSTDIR"'
    echo '!macroend'
    echo '!macro UninstallFiles'
    (cd "$stage" && find . -type f ! -path ./DEDIrazud.ini | sort) | while read -r file; do
        file=${file#./}
        echo "    Delete \"\$INSTDIR\\${file//\//\\}\""
    done
    (cd "$stage" && find . -mindepth 1 -type d | sort -r) | while read -r folder; do
        folder=${folder#./}
        echo "    RMDir \"\$INSTDIR\\${folder//\//\\}\""
    done
    echo '!macroend'
} >"$files"

setup=$PWD/$build/ScanDeck-Setup-$version.exe
makensis -V2 -DVERSION="$version" -DSTAGE="$PWD/$stage" -DFILES="$PWD/$files" \
    -DOUTFILE="$setup" packaging/windows/scandeck.nsi >&2
echo "$setup"
