#!/usr/bin/env bash
# Builds the project's Debian package for another Debian architecture of this PC's CPU (i386 on
# an amd64 machine), inside a build root of that architecture made with debootstrap: the same
# release build and CPack as scripts/package.sh, with that architecture's compiler and Qt, so
# nothing of the sort is installed on this machine. The build root is kept in ROOT_DIR and made
# anew when the list of build packages changes; the build folder is kept in it too, so that an
# unchanged source is not compiled again.
#
#   usage: scripts/package-arch.sh ARCH ROOT_DIR MIRROR CODENAME
#
# Prints the path of the .deb (in build/package-ARCH) as its last line. Needs root (chroot).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/common.sh
source scripts/lib/common.sh

[[ $# -eq 4 ]] || fail "usage: $0 ARCH ROOT_DIR MIRROR CODENAME"
arch=$1 root=$2 mirror=$3 codename=$4
[[ $(id -u) -eq 0 ]] || fail "the build root needs root"
started=$SECONDS

# What scripts/install-deps.sh installs to build the editor, and what CPack's DEB generator uses.
build_packages=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools
    qt6-l10n-tools qt6-multimedia-dev libgl-dev libxkbcommon-dev libcap-dev dpkg-dev file)
key=$(printf '%s\n' "$arch" "$mirror" "$codename" "${build_packages[@]}" | sha256sum | cut -c1-16)

mounted=()
cleanup() {
    local target
    for target in "${mounted[@]}"; do umount -l "$target" 2>/dev/null || true; done
}
trap cleanup EXIT
trap 'exit 130' INT TERM
# The package's files get the time of the commit, as scripts/package.sh gives them.
export_source_date_epoch "$PWD"
in_root() {
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH" "$@"
}

if [[ "$(cat "$root/.scandeck-key" 2>/dev/null)" != "$key" ]]; then
    note "making the $arch build root in $root"
    rm -rf --one-file-system "$root"
    mkdir -p "$root"
    debootstrap --arch="$arch" --variant=minbase "$codename" "$root" "$mirror" >"$root.log" 2>&1 ||
        { tail -n 20 "$root.log" >&2; fail "debootstrap failed"; }
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    in_root apt-get update -qq >/dev/null || fail "the build root cannot reach $mirror"
    in_root apt-get install -y -qq --no-install-recommends "${build_packages[@]}" >"$root.log" 2>&1 ||
        { tail -n 20 "$root.log" >&2; fail "cannot install the build packages"; }
    in_root apt-get clean
    echo "$key" >"$root/.scandeck-key"
    note "build root made in $((SECONDS - started)) s"
fi

# The source as git knows it (tracked and new files, not what it ignores). A file whose bytes
# are unchanged keeps its time, so that the kept build folder compiles only what changed; a
# changed file gets the time of this copy. The tree's own times cannot be kept: a file of
# another clone can be older than the objects built from other bytes, which ninja would then
# keep, and a build of mixed objects is no build of this source.
# A copy made with the tree's times (by earlier versions of this script) may already hold such
# a mixed build: it is made anew once.
[[ -e "$root/src/.copied-by-content" ]] || rm -rf --one-file-system "$root/src"
mkdir -p "$root/src"
staged=$(mktemp -d "$root.src.XXXXXX")
git ls-files -z --cached --others --exclude-standard | xargs -0 -r ls -d 2>/dev/null |
    tar -c -T - | tar -x -C "$staged"
(
    cd "$root/src"
    find . -path ./build -prune -o \( -type f -o -type l \) -print0 |
        while IFS= read -r -d '' file; do
            [[ -e "$staged/$file" || -L "$staged/$file" ]] || rm -f "$file"
        done
)
(
    cd "$staged"
    find . \( -type f -o -type l \) -print0 | while IFS= read -r -d '' file; do
        if ! cmp -s "$file" "$root/src/$file"; then
            mkdir -p "$root/src/$(dirname "$file")"
            rm -f "$root/src/$file"
            cp -P "$file" "$root/src/$file"
        fi
    done
)
rm -rf "$staged"
touch "$root/src/.copied-by-content"
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
# The build's output goes to a log beside the build root, shown when a step fails.
in_root sh -c 'cd /src && cmake --preset release -DSCANDECK_BUILD_UI=ON &&
    cmake --build --preset release -j 4 &&
    rm -rf /src/build/package &&
    cpack --config build/release/CPackConfig.cmake -G DEB -B /src/build/package' >"$root.build.log" 2>&1 ||
    { tail -n 60 "$root.build.log" >&2; fail "the $arch build failed (its output: $root.build.log)"; }
out=build/package-$arch
rm -rf "$out"
mkdir -p "$out"
find "$root/src/build/package" -maxdepth 1 -name "scandeck_*_$arch.deb" -exec cp {} "$out/" \;
deb=$(find "$out" -maxdepth 1 -name 'scandeck_*.deb' -print | head -n 1)
[[ -n "$deb" ]] || fail "the $arch build made no .deb"
note "$arch package built in $((SECONDS - started)) s"
echo "$deb"
