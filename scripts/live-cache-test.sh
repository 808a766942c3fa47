#!/usr/bin/env bash
# ScanDeck Live's build cache is root's alone: a cache with an entry that another user made or
# may write is refused before anything from it goes into an image, and an accepted cache is made
# 0700. Each case plants its entry in a small cache laid out as the build leaves it (downloads,
# a bootstrap stage with its world-writable /tmp, the archive's lists, the images); the last
# case runs scripts/live-image.sh itself on a cache planted where older builds kept the stage,
# which must stop before it builds.
# Needs root, to plant files as other users.
#
#   scripts/live-cache-test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/common.sh
source scripts/lib/common.sh
[[ $(id -u) -eq 0 ]] || fail "needs root, to plant files as other users"

work=$(mktemp -d /var/tmp/scandeck-live-cache.XXXXXX)
trap 'rm -rf "$work"' EXIT
nobody=$(id -u nobody)

# A cache folder $1 as the build leaves it, with a bootstrap stage in its folder $2.
make_cache() {
    local cache=$1 stage=$1/${2:-stages/amd64}
    mkdir -m 0700 "$cache"
    mkdir -p "$stage"/{etc,tmp,usr/bin} "$cache/packages/packages.chroot" "$cache/lists" \
        "$cache/images"
    chmod 1777 "$stage/tmp"
    printf '%s\n' 'root:x:0:0:root:/root:/bin/bash' '_apt:x:42:65534::/nonexistent:/usr/sbin/nologin' \
        'nobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin' >"$stage/etc/passwd"
    : >"$stage/usr/bin/dash"
    ln -s usr/bin "$stage/bin"
    : >"$cache/packages/packages.chroot/base-files_12.4_amd64.deb"
    : >"$cache/lists/deb.debian.org_debian_dists_bookworm_InRelease"
    : >"$cache/lock"
}

# Each case: a name, whether the cache is taken, and what is done to a fresh cache in $cache.
cases=(
    "as built|yes|:"
    "an older cache, open to all for reading|yes|chmod 0755 \$cache"
    "a file of the stage's own system account|yes|install -o 42 /dev/null \$cache/stages/amd64/usr/bin/apt-helper"
    "a file planted by nobody in the stage's /tmp|no|install -o $nobody /dev/null \$cache/stages/amd64/tmp/planted"
    "a file of nobody's in the stage|no|install -o $nobody /dev/null \$cache/stages/amd64/usr/bin/sh"
    "a group-writable download folder|no|chmod 0775 \$cache/packages/packages.chroot"
    "a world-writable image|no|install -m 0666 /dev/null \$cache/images/0123456789abcdef.iso"
    "a list of another user's|no|chown $nobody \$cache/lists/deb.debian.org_debian_dists_bookworm_InRelease"
    "a cache of another user's|no|chown $nobody \$cache"
)
failed=0
number=0
for entry in "${cases[@]}"; do
    IFS='|' read -r name taken plant <<<"$entry"
    number=$((number + 1))
    cache=$work/cache$number
    make_cache "$cache"
    eval "$plant"
    result=taken
    (source scripts/lib/cache.sh && cache_check_private "$cache" "$cache/stages/amd64") \
        2>"$work/case.err" || result=refused
    mode=$(stat -c %a "$cache")
    if [[ $taken == yes && ($result != taken || $mode != 700) ]]; then
        echo "live-cache-test: $name: $result, mode $mode; expected taken and made 0700: $(cat "$work/case.err")" >&2
        failed=1
    elif [[ $taken == no && $result != refused ]]; then
        echo "live-cache-test: $name: taken; expected refused" >&2
        failed=1
    else
        echo "live-cache-test: $name: $result"
    fi
done
[[ $failed -eq 0 ]] || fail "a case failed"

# The build itself refuses a planted cache before it makes or takes anything.
cache=$work/planted
make_cache "$cache" packages/bootstrap
install -o "$nobody" /dev/null "$cache/packages/bootstrap/tmp/planted"
if SCANDECK_LIVE_CACHE=$cache scripts/live-image.sh "$work/out" >"$work/build.out" 2>"$work/build.err"; then
    fail "scripts/live-image.sh built from a cache with a file planted by nobody"
fi
grep -q "another user made or may write" "$work/build.err" ||
    { cat "$work/build.err" >&2; fail "scripts/live-image.sh failed otherwise than by refusing the cache"; }
[[ -z $(find "$work/out" -type f) ]] || fail "scripts/live-image.sh left an image from the planted cache"
echo "live-cache-test: scripts/live-image.sh refuses a cache with a file planted by nobody"
echo "live-cache-test: all cases passed"
