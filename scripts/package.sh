#!/usr/bin/env bash
# Builds the release preset and makes the Debian package in build/package.
# Prints the path of the .deb as its last line.
set -euo pipefail
cd "$(dirname "$0")/.."

# The package needs the editor, whatever an earlier configure of this folder chose.
cmake --preset release -DSCANDECK_BUILD_UI=ON >/dev/null
cmake --build --preset release -j "$(nproc)"
rm -rf build/package
cpack --config build/release/CPackConfig.cmake -G DEB -B build/package >&2
find build/package -maxdepth 1 -name 'scandeck_*.deb' -print
