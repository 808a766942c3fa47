#!/usr/bin/env bash
# Makes the Windows installer from a Windows build: installs the build into a staging folder
# (cmake/WindowsInstall.cmake), gives the README and the licence the form Notepad opens, lists
# the files for packaging/windows/scandeck.nsi and builds the build's target `installer`, which
# runs makensis with the project's version. The staged files get the time of the checked-out
# commit (SOURCE_DATE_EPOCH), which the installer keeps, so that two builds of one commit make
# the same installer byte for byte.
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

# Text files with Windows' line ends; the README's byte-order mark tells every Notepad that it
# is UTF-8 (it has arrows and dashes).
to_windows_text() { sed 's/$/\r/' "$1"; }
{
    printf '\xef\xbb\xbf'
    to_windows_text "$stage/README.md"
} >"$stage/README.txt"
to_windows_text "$stage/LICENSE" >"$stage/LICENSE.txt"
rm "$stage/README.md" "$stage/LICENSE"
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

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
            echo "    File \"$stage/${file#./}\""
            echo '    SetOverwrite on'
        else
            echo "    File \"$stage/${file#./}\""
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
            echo "    !insertmacro DeleteIfInstalled \"$(windows_path "$file")\" \"$stage/${file#./}\""
        fi
    done
    (cd "$stage" && find . -mindepth 1 -type d | sort -r) | while read -r folder; do
        echo "    RMDir \"\$INSTDIR\\$(windows_path "$folder")\""
    done
    echo '!macroend'
} >"$files"

cmake --build "$build" --target installer >&2
setup=$(cat "$build/installer-path.txt")
[[ -f "$setup" ]] || fail "the build's target installer made no $setup"
echo "$setup"
