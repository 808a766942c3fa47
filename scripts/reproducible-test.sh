#!/usr/bin/env bash
# Two builds of one commit are the same byte for byte.
#
#   scripts/reproducible-test.sh
#       The release programs and libraries and the Debian package (scripts/package.sh) from two
#       checkouts of HEAD in folders of other paths, checked out at other times, built without
#       SOURCE_DATE_EPOCH. The tree itself
#       is one of them when it holds no change (its build is then mostly made already); the
#       other is a fresh clone.
#   scripts/reproducible-test.sh --installer [WINDOWS_BUILD]      (default build/windows)
#       The Windows installer (scripts/windows-installer.sh) made twice from one build, the
#       build's own programs dated anew in between as a second build would date them.
#
#   SCANDECK_JOBS   parallel compile jobs (default: the number of processors)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/common.sh
source scripts/lib/common.sh

work=$(mktemp -d /var/tmp/scandeck-reproducible.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Compares file $1 with $2, or each file of folder $2 (a fresh build) with its namesake in $1.
same() {
    local first=$1 second=$2 file failed=0
    if [[ -f "$second" ]]; then
        cmp -s "$first" "$second" && return 0
        echo "  $second: $(cmp -l "$first" "$second" 2>/dev/null | wc -l) bytes differ from $first" >&2
        return 1
    fi
    while read -r file; do
        same "$first/$file" "$second/$file" || failed=1
    done < <(cd "$second" && find . -type f -printf '%P\n' | sort)
    return "$failed"
}

if [[ ${1:-} == --installer ]]; then
    build=$(realpath "${2:-build/windows}")
    [[ -f "$build/CMakeCache.txt" ]] || fail "no Windows build in $build (scripts/windows-build.sh)"
    first=$(scripts/windows-installer.sh "$build" 2>"$work/installer.log" | tail -n 1) ||
        { cat "$work/installer.log" >&2; fail "scripts/windows-installer.sh failed"; }
    cp "$first" "$work/first.exe"
    sleep 1
    find "$build/bin" "$build/lib" -maxdepth 1 -type f \( -name '*.exe' -o -name '*.dll' \) \
        -exec touch {} + 2>/dev/null || true
    second=$(scripts/windows-installer.sh "$build" 2>"$work/installer.log" | tail -n 1) ||
        { cat "$work/installer.log" >&2; fail "scripts/windows-installer.sh failed"; }
    same "$work/first.exe" "$second" || fail "two makings of the installer differ"
    note "the installer is the same byte for byte when made again: $(basename "$second")"
    exit 0
fi
[[ $# -eq 0 ]] || fail "usage: $0 [--installer [WINDOWS_BUILD]]"

commit=$(git rev-parse HEAD)
if [[ -z $(git status --porcelain --untracked-files=no) ]]; then
    first=$PWD
else
    note "the tree holds changes: two fresh clones of $commit"
    first=$work/first
    git clone -q --no-hardlinks "$PWD" "$first"
    git -C "$first" checkout -q "$commit"
    sleep 1
fi
second=$work/a/longer/path/second
git clone -q --no-hardlinks "$PWD" "$second"
git -C "$second" checkout -q "$commit"

# The programs are built as a developer builds them, without SOURCE_DATE_EPOCH (which the
# package's files take from the commit), then packaged.
for tree in "$first" "$second"; do
    note "building $commit in $tree"
    (cd "$tree" && env -u SOURCE_DATE_EPOCH cmake --preset release -DSCANDECK_BUILD_UI=ON &&
        env -u SOURCE_DATE_EPOCH cmake --build --preset release -j "${SCANDECK_JOBS:-$(nproc)}" &&
        scripts/package.sh) >"$work/build.log" 2>&1 || {
        tail -n 40 "$work/build.log" >&2
        fail "the release build or scripts/package.sh failed in $tree"
    }
done

failed=0
for folder in bin lib; do
    same "$first/build/release/$folder" "$second/build/release/$folder" || failed=1
done
deb=$(cd "$first/build/package" && find . -maxdepth 1 -name 'scandeck_*.deb' -printf '%P\n')
[[ -n "$deb" ]] || fail "no .deb in $first/build/package"
same "$first/build/package/$deb" "$second/build/package/$deb" || failed=1
[[ $failed -eq 0 ]] || fail "two builds of $commit differ"
note "two builds of $commit in other folders made the same programs and the same $deb"
