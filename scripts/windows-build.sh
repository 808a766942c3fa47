#!/usr/bin/env bash
# Builds ScanDeck for 64-bit Windows in build/windows: installs what is missing from Debian,
# builds Qt's base module and GoogleTest for Windows once into a cache folder outside the tree
# (scripts/windows-qt.sh, scripts/windows-gtest.sh), then the editor, the tool, the sound
# module, the tests and the installer build/windows/ScanDeck-Setup-VERSION.exe, whose path it prints as its last line.
# scripts/windows-test.sh runs the tests under Wine.
#
#   scripts/windows-build.sh
#
#   SCANDECK_WINDOWS_CACHE  the cache folder (default /var/cache/scandeck/windows)
#   SCANDECK_QT_JOBS        parallel jobs for the Qt build (default: the number of processors)
#   SCANDECK_JOBS           parallel jobs for the rest (default: the number of processors)
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh windows

cache=${SCANDECK_WINDOWS_CACHE:-/var/cache/scandeck/windows}
export SCANDECK_WINDOWS_CACHE=$cache
qt_prefix=$(./scripts/windows-qt.sh | tail -n 1)
toolchain=$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake

# GoogleTest from Debian's source in /usr/src/googletest, built once per version like Qt.
gtest_prefix=$(./scripts/windows-gtest.sh | tail -n 1)

echo "== ScanDeck for Windows: configure and build" >&2
# A build folder made against another Qt (an older key, or another cache folder) names a
# toolchain that may be gone: CMake cannot change it in place, so that folder starts afresh.
built_with=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' build/windows/CMakeCache.txt 2>/dev/null || true)
if [[ -n "$built_with" && "$built_with" != "$toolchain" ]]; then
    echo "== ScanDeck for Windows: Qt changed since the last build, starting afresh" >&2
    rm -rf build/windows
fi
cmake -G Ninja -S . -B build/windows \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release \
    -DSCANDECK_WERROR=ON \
    -DSCANDECK_LRELEASE=/usr/lib/qt6/bin/lrelease \
    -DGTest_DIR="$gtest_prefix/lib/cmake/GTest" \
    -DSCANDECK_WINE_PREFIX="$cache/wine-prefix" >/dev/null
# The build runs a program of its own under Wine (the window icon's pixels), so the prefix first.
./scripts/wine-prefix.sh "$cache/wine-prefix"
cmake --build build/windows -j "${SCANDECK_JOBS:-$(nproc)}" >&2

echo "== ScanDeck for Windows: the installer" >&2
./scripts/windows-installer.sh build/windows
