#!/usr/bin/env bash
# Makes the Windows installer from a Windows build: installs the build into a staging folder
# (cmake/WindowsInstall.cmake), lists its files for packaging/windows/scandeck.nsi and builds the
# build's target `installer`, which runs makensis with the project's version. The staged files
# get the time of the checked-out commit (SOURCE_DATE_EPOCH), which the installer keeps, so that
# two builds of one commit make the same installer byte for byte.
#
#   scripts/windows-installer.sh [WINDOWS_BUILD]      (default build/windows)
#
# Prints the installer's path as its last line; WINDOWS_BUILD/installer-path.txt names it too.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/common.sh
source scripts/lib/common.sh
export_source_date_epoch "$PWD"

build=$(realpath "${1:-build/windows}")
stage=$build/stage
rm -rf "$stage"
cmake --install "$build" --prefix "$stage" >/dev/null
# The libraries come with their symbols (the compiler's runtime with its debugging information);
# the installed programs need none of them.
find "$stage" -type f \( -name '*.dll' -o -name '*.exe' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

files=$build/installer-files.nsh
# The installer takes every file but the catalogue, which it puts only where none is yet; the
# uninstaller removes exactly these, then the folders from the deepest up.
{
    echo '!macro InstallFiles'
    (cd "$stage" && find . -type f ! -path ./DEDIrazud.ini | sort) | while read -r file; do
        folder=$(dirname "${file#./}")
        [[ $folder == . ]] && folder= || folder="\\${folder//\//\\}"
        echo "    SetOutPath \"\$INSTDIR$folder\""
        echo "    File \"$stage/${file#./}\""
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

cmake --build "$build" --target installer >&2
setup=$(cat "$build/installer-path.txt")
[[ -f "$setup" ]] || fail "the build's target installer made no $setup"
echo "$setup"
