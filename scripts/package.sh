#!/usr/bin/env bash
# Builds the release preset and makes the Debian package in build/package; its files have the
# time of the checked-out commit (SOURCE_DATE_EPOCH), so that two builds of one commit make the
# same package byte for byte.
#
#   scripts/package.sh      prints the path of the .deb as its last line
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/common.sh
source scripts/lib/common.sh

export_source_date_epoch "$PWD"
# The package needs the editor, whatever an earlier configure of this folder chose.
cmake --preset release -DSCANDECK_BUILD_UI=ON >/dev/null
cmake --build --preset release -j "${SCANDECK_JOBS:-$(nproc)}" >&2
rm -rf build/package
cpack --config build/release/CPackConfig.cmake -G DEB -B build/package >&2
find build/package -maxdepth 1 -name 'scandeck_*.deb' -print
