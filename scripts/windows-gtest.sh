#!/usr/bin/env bash
# Builds GoogleTest for 64-bit Windows once, from Debian's source in /usr/src/googletest, into the
# Windows cache folder; a later run reuses it until Debian's version changes. The build runs
# under the cache's lock in a folder of its own and is put in place only once its libraries are
# there and hold what the tests link (main, for gtest_main), so two builds at once, or one that
# stops half-way, leave either the whole entry or none. A failing step shows its output.
#
#   scripts/windows-gtest.sh      prints the installed prefix as its last line
#
#   SCANDECK_WINDOWS_CACHE  the cache folder (default /var/cache/scandeck/windows)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/common.sh
source scripts/lib/common.sh
# shellcheck source=lib/cache.sh
source scripts/lib/cache.sh

cache=${SCANDECK_WINDOWS_CACHE:-/var/cache/scandeck/windows}
toolchain=$PWD/cmake/mingw-w64-x86_64.cmake
version=$(dpkg-query -W -f='${Version}' googletest) || fail "googletest is not installed"
prefix=$cache/googletest-$version

# The libraries an entry must hold, and what the tests take from gtest_main.
complete() {
    local lib=$1/lib library
    for library in libgtest.a libgtest_main.a libgmock.a libgmock_main.a; do
        [[ -s "$lib/$library" ]] || return 1
    done
    [[ -f "$1/lib/cmake/GTest/GTestConfig.cmake" ]] || return 1
    x86_64-w64-mingw32-nm -g --defined-only "$lib/libgtest_main.a" | grep -qE ' T main$'
}

cache_lock "$cache/googletest.lock"
if [[ -f "$prefix/.complete" ]]; then
    echo "$prefix"
    exit 0
fi
cache_remove_leftovers "$cache"
work=$(cache_work_folder "$prefix")
trap 'rm -rf "$work"' EXIT

# Runs a step with its output in log $1, shown when the step fails.
step() {
    local log=$1
    shift
    "$@" >"$log" 2>&1 || {
        tail -n 60 "$log" >&2
        fail "GoogleTest for Windows: $* failed"
    }
}

note "GoogleTest for Windows $version"
step "$work/configure.log" cmake -G Ninja -S /usr/src/googletest -B "$work/build" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
step "$work/build.log" cmake --build "$work/build" -j "${SCANDECK_JOBS:-$(nproc)}"
step "$work/install.log" env DESTDIR="$work/stage" cmake --install "$work/build"
staged=$work/stage$prefix
complete "$staged" || fail "GoogleTest for Windows: the build left no complete libraries in $staged"
touch "$staged/.complete"
# Older versions are replaced, not kept beside the new one.
find "$cache" -maxdepth 1 -name 'googletest-*' ! -name "googletest-$version" -exec rm -rf {} +
cache_publish "$staged" "$prefix"
echo "$prefix"
