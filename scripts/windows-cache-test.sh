#!/usr/bin/env bash
# The Windows cache's entries cannot be half-made. Into an empty cache folder:
#  together: two builds of GoogleTest for Windows at once both end with the same complete entry,
#    whose gtest_main links a Windows test program;
#  stopped: a build stopped half-way leaves no entry that a later run would take, and that run
#    makes a complete one;
#  Wine prefix: two makings of the prefix at once leave one that Wine starts in.
#
#   scripts/windows-cache-test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/common.sh
source scripts/lib/common.sh
wine_without_sound

work=$(mktemp -d "${TMPDIR:-/tmp}/scandeck-windows-cache.XXXXXX")
trap 'rm -rf "$work"' EXIT
export SCANDECK_JOBS=2

# A Windows program that takes its main from gtest_main, linked against entry $1.
links() {
    local prefix=$1
    printf '#include <gtest/gtest.h>\nTEST(Cache, Links) { EXPECT_EQ(1, 1); }\n' >"$work/links.cpp"
    x86_64-w64-mingw32-g++-posix -std=c++17 -I"$prefix/include" "$work/links.cpp" \
        -L"$prefix/lib" -lgtest_main -lgtest -o "$work/links.exe" >"$work/links.log" 2>&1 || {
        cat "$work/links.log" >&2
        return 1
    }
}

# --- together
cache=$work/together
for run in 1 2; do
    SCANDECK_WINDOWS_CACHE=$cache scripts/windows-gtest.sh >"$work/run$run.out" 2>"$work/run$run.err" &
    eval "run${run}_pid=$!"
done
for run in 1 2; do
    pid_name=run${run}_pid
    wait "${!pid_name}" || { cat "$work/run$run.err" >&2; fail "together: build $run failed"; }
done
prefix=$(tail -n 1 "$work/run1.out")
[[ "$prefix" == "$(tail -n 1 "$work/run2.out")" ]] || fail "together: the two builds name two entries"
links "$prefix" || fail "together: a test program does not link against $prefix"
leftovers=$(find "$cache" -mindepth 1 -maxdepth 1 -name '.*')
[[ -z "$leftovers" ]] || fail "together: the builds left $leftovers"
note "together: two builds at once made one entry that links"

# --- stopped
cache=$work/stopped
set -m
SCANDECK_WINDOWS_CACHE=$cache scripts/windows-gtest.sh >/dev/null 2>&1 &
build=$!
set +m
# Stopped once it is compiling: its work folder holds objects.
for _ in $(seq 1 300); do
    [[ -n $(find "$cache" -path '*.work.*' -name '*.obj' -print -quit 2>/dev/null) ]] && break
    sleep 0.1
done
kill -- "-$build"
wait "$build" 2>/dev/null || true
[[ -z $(find "$cache" -mindepth 1 -maxdepth 1 -name 'googletest-*') ]] ||
    fail "stopped: a build stopped half-way left an entry"
prefix=$(SCANDECK_WINDOWS_CACHE=$cache scripts/windows-gtest.sh 2>/dev/null | tail -n 1)
links "$prefix" || fail "stopped: the next build's entry does not link"
note "stopped: a build stopped half-way left no entry; the next one made a whole one"

# --- the Wine prefix
cache=$work/wine
scripts/wine-prefix.sh "$cache/wine-prefix" >"$work/wine1.log" 2>&1 &
first=$!
scripts/wine-prefix.sh "$cache/wine-prefix" >"$work/wine2.log" 2>&1 ||
    { cat "$work/wine2.log" >&2; fail "Wine prefix: the second making failed"; }
wait "$first" || { cat "$work/wine1.log" >&2; fail "Wine prefix: the first making failed"; }
[[ -f "$cache/wine-prefix/system.reg" && -f "$cache/wine-prefix/drive_c/windows/Fonts/tahoma.ttf" ]] ||
    fail "Wine prefix: no complete prefix"
WINEPREFIX=$cache/wine-prefix WINEDEBUG=-all wine cmd /c exit 0 >/dev/null 2>&1 ||
    fail "Wine prefix: Wine does not start in it"
WINEPREFIX=$cache/wine-prefix wineserver -k 2>/dev/null || true
note "Wine prefix: two makings at once left one prefix that Wine starts in"
echo "windows-cache-test: all cases passed"
