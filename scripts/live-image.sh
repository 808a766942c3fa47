#!/usr/bin/env bash
# Builds ScanDeck Live: a hybrid ISO (USB stick or CD; legacy BIOS through isolinux, UEFI with
# Secure Boot through Debian's signed shim, GRUB and kernel) made with live-build from Debian's
# packages and the project's own .deb alone, with a FAT partition for the technician's files.
#
#   usage: scripts/live-image.sh [OUTPUT_DIR]     (default build/live)
#
# Prints the path of build/live/scandeck-live-VERSION.iso as its last line. The package downloads
# are kept in /var/cache/scandeck-live (SCANDECK_LIVE_CACHE to change it), and so is the last image
# built: an image whose inputs are all unchanged (this script, packaging/live, the contents of the
# .deb, the tools' versions, the Debian archive's state and the cached bootstrap stage) is taken
# from there, not built again. The cache is root's alone (mode 0700): a cache that holds an entry
# another user made or may write is refused, since what it holds goes into the image. Its
# downloads and bootstrap stage are taken into a copy for each build and put back only after a
# build that succeeded; its images are renamed into place only once written whole.
# Needs root: live-build builds the system in a chroot. Nothing built here is run on this machine.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
# shellcheck source=lib/common.sh
source scripts/lib/common.sh
# shellcheck source=lib/cache.sh
source scripts/lib/cache.sh

[[ $# -le 1 ]] || fail "usage: $0 [OUTPUT_DIR]"
output_dir=$(mkdir -p "${1:-build/live}" && cd "${1:-build/live}" && pwd)
[[ $(id -u) -eq 0 ]] || fail "live-build needs root"

cache=${SCANDECK_LIVE_CACHE:-/var/cache/scandeck-live}
fat_size_mib=64
volume=SCANDECK_LIVE
fat_label=SCANDECK
# Appended to the kernel line of both boot entries.
kernel_append="boot=live quiet loglevel=3 console=ttyS0,115200 console=tty0"
started=$SECONDS

# --- what the build needs from Debian
scripts/install-deps.sh live

# --- the archive: the host that this machine's apt uses for Debian, the security archive on it too
codename=$(debian_codename)
mirror=$(debian_mirror "$codename")
security=${mirror%/*}/debian-security
note "Debian $codename from $mirror (security updates from $security)"

mkdir -p "$(dirname "$cache")"
[[ -d "$cache" ]] || mkdir -m 0700 "$cache"
cache_lock "$cache/lock"
cache_remove_leftovers "$cache"
cache_remove_leftovers "$cache/images" 2>/dev/null || true
# apt's folders for unfinished and auxiliary downloads, which its own sandbox user may own: apt
# makes them again (as root, with the sandbox off below).
rm -rf "$cache/lists/partial" "$cache/lists/auxfiles"
# live-build keeps the bootstrap stage, a root file system, in packages/bootstrap.
stage=$cache/packages/bootstrap
cache_check_private "$cache" "$stage"
mkdir -p "$cache"/{packages,lists,images}

# --- the project's package
deb=$(scripts/package.sh | tail -n 1)
[[ -f "$deb" ]] || fail "scripts/package.sh made no .deb"
version=$(dpkg-deb -f "$deb" Version)
image_name=scandeck-live-$version.iso

work=$(mktemp -d /var/tmp/scandeck-live.XXXXXX)
cleanup() {
    # A failed live-build can leave /proc, /sys and /dev/pts mounted in its chroot.
    if [[ -d "$work/lb/chroot" ]]; then
        findmnt -rn -o TARGET | grep "^$work/" | sort -r | xargs -r -n 1 umount -l 2>/dev/null || true
    fi
    rm -rf --one-file-system "$work"
    # The copy of the downloads and the stage, when no build put it in place.
    [[ -z "${lb_cache:-}" ]] || rm -rf "$lb_cache"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- the inputs, and an image already built from them
apt_private=(-o Dir::Etc::sourcelist="$work/sources.list" -o Dir::Etc::sourceparts=-
    -o Dir::State::Lists="$cache/lists" -o Dir::Cache="$work/apt-cache"
    -o APT::Get::List-Cleanup=0 -o Acquire::Languages=none -o APT::Sandbox::User=root)
mkdir -p "$cache/lists/partial" "$work/apt-cache"
{
    echo "deb $mirror $codename main"
    echo "deb $mirror $codename-updates main"
    echo "deb $security $codename-security main"
} >"$work/sources.list"
# The archive's state: its signed release files, fetched as apt fetches them.
apt-get update -qq "${apt_private[@]}" >/dev/null || fail "cannot reach $mirror"
mkdir -p "$work/deb"
dpkg-deb -x "$deb" "$work/deb"
# The bootstrap stage's every path, kind, mode, owner and link, and its files' contents.
stage_digest() {
    [[ -d "$1" ]] || { echo "no bootstrap stage"; return; }
    (cd "$1" && find . -printf '%P %y %m %U %G %l\n' | LC_ALL=C sort &&
        find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum)
}
# The image's input key; $1 is the bootstrap stage it is built from.
input_key() {
    (cd "$source_dir" && {
        for tool in live-build debootstrap xorriso isolinux syslinux-common mtools dosfstools; do
            dpkg-query -W -f='${Package} ${Version}\n' "$tool"
        done
        echo "$mirror $security $codename $version"
        sha256sum scripts/live-image.sh
        (cd packaging/live && find . -type f -print0 | sort -z | xargs -0 sha256sum)
        (cd "$work/deb" && find . -printf '%P %y %m %l\n' | sort &&
            find . -type f -print0 | sort -z | xargs -0 sha256sum)
        dpkg-deb -f "$deb"
        cat "$cache"/lists/*_InRelease
        stage_digest "$1" | sha256sum
    } | sha256sum | cut -c1-16)
}
inputs=$(input_key "$stage")
cached=$cache/images/$inputs.iso
if [[ -f "$cached" ]]; then
    note "inputs unchanged since the image built $(date -r "$cached" '+%F %T'): taken from $cache"
    cp --reflink=auto "$cached" "$output_dir/$image_name"
    echo "$output_dir/$image_name"
    exit 0
fi

# --- live-build
lb_dir=$work/lb
mkdir -p "$lb_dir/config"
cp -a packaging/live/config/. "$lb_dir/config/"
mkdir -p "$lb_dir/config/packages.chroot"
cp "$deb" "$lb_dir/config/packages.chroot/"
# live-build keeps its downloads and the bootstrap stage in ./cache: a copy of the cache's (links
# to its files, made in no time), put in its place after a build that succeeded, so that a build
# that stops half-way (live-build removes the old stage before it writes the new one) leaves the
# cache as it was.
lb_cache=$(cache_work_folder "$cache/packages")
cp -al "$cache/packages/." "$lb_cache/"
ln -s "$lb_cache" "$lb_dir/cache"
cd "$lb_dir"
export_source_date_epoch "$source_dir"
note "live-build: configure"
lb config --quiet \
    --mode debian --distribution "$codename" --architecture amd64 --archive-areas main \
    --mirror-bootstrap "$mirror" --mirror-chroot "$mirror" --mirror-binary "$mirror" \
    --mirror-chroot-security "$security" --mirror-binary-security "$security" \
    --parent-mirror-bootstrap "$mirror" --parent-mirror-chroot "$mirror" \
    --parent-mirror-binary "$mirror" --parent-mirror-chroot-security "$security" \
    --parent-mirror-binary-security "$security" \
    --security true --updates true --backports false \
    --apt-recommends false --apt-indices false --apt-source-archives false \
    --binary-images iso-hybrid --bootloaders syslinux,grub-efi --uefi-secure-boot enable \
    --debian-installer none --memtest none --win32-loader false --loadlin false \
    --firmware-binary false --firmware-chroot false \
    --initsystem systemd --initramfs live-boot --linux-flavours amd64 \
    --bootappend-live "$kernel_append" --bootappend-live-failsafe none \
    --iso-volume "$volume" --iso-application "ScanDeck Live" --iso-publisher "ScanDeck" \
    --checksums none --zsync false --source false \
    --cache true --cache-packages true --cache-indices false --cache-stages bootstrap \
    >/dev/null
note "live-build: build (the log is kept in $lb_dir/build.log while it runs)"
if ! lb build >"$lb_dir/build.log" 2>&1; then
    tail -n 40 "$lb_dir/build.log" >&2
    fail "live-build failed"
fi
[[ -f binary/live/filesystem.squashfs ]] || fail "live-build made no root file system"
kernel=$(cd binary && find live -name 'vmlinuz-*' | sort -V | tail -n 1)
initrd=live/initrd.img-${kernel#live/vmlinuz-}
[[ -f "binary/$initrd" && -f binary/boot/grub/efi.img && -f binary/isolinux/isolinux.bin ]] ||
    fail "live-build left no kernel, initrd, EFI image or isolinux"

# --- the boot menus: one entry keeps every IDE driver off, one loads them
# The drivers that may take an IDE function: every libata driver of the image's kernel but the
# AHCI ones, which the image itself may need (SATA sticks, CD drives and disks in AHCI mode).
ide_drivers=$(find chroot/lib/modules/*/kernel/drivers/ata -name '*.ko*' -printf '%f\n' |
    sed 's/\.ko.*$//' | grep -Ev '^(libata|libahci|libahci_platform|ahci|ahci_.*|acard-ahci)$' |
    tr '-' '_' | sort -u | paste -sd, -)
grep -q 'ata_piix' <<<"$ide_drivers" || fail "the image's kernel has no ata_piix module"
fill_menu() {
    sed -e "s|@VERSION@|$version|g" -e "s|@KERNEL@|/$kernel|g" -e "s|@INITRD@|/$initrd|g" \
        -e "s|@APPEND@|$kernel_append|g" -e "s|@IDE_DRIVERS@|$ide_drivers|g" "$1"
}
rm -f binary/isolinux/*.cfg
fill_menu "$source_dir/packaging/live/boot/isolinux.cfg.in" >binary/isolinux/isolinux.cfg
fill_menu "$source_dir/packaging/live/boot/grub.cfg.in" >binary/boot/grub/grub.cfg

# --- the technician's FAT partition, and the ISO with it appended as partition 3
fat=$work/files.fat
mkfs.vfat -C -n "$fat_label" "$fat" $((fat_size_mib * 1024)) >/dev/null
sed 's/$/\r/' "$source_dir/packaging/live/stick/README.TXT" >"$work/README.TXT"
mcopy -i "$fat" "$work/README.TXT" ::README.TXT
note "writing the ISO"
xorriso -as mkisofs -quiet -R -r -J -joliet-long -l -cache-inodes -iso-level 3 \
    -V "$volume" -A "ScanDeck Live" -publisher "ScanDeck" \
    --modification-date="$(date --utc -d "@$SOURCE_DATE_EPOCH" +%Y%m%d%H%M%S00)" \
    -isohybrid-mbr /usr/lib/ISOLINUX/isohdpfx.bin -partition_offset 16 \
    -b isolinux/isolinux.bin -c isolinux/boot.cat -no-emul-boot -boot-load-size 4 -boot-info-table \
    -eltorito-alt-boot -e boot/grub/efi.img -no-emul-boot -isohybrid-gpt-basdat \
    -append_partition 3 0x0c "$fat" \
    -o "$work/$image_name" binary
[[ -d "$lb_cache/bootstrap/etc" && -x "$lb_cache/bootstrap/bin/sh" ]] ||
    fail "live-build left no bootstrap stage in its cache"
cache_publish "$lb_cache" "$cache/packages"
# Named by the inputs it was built from, the stage now kept among them.
cached=$cache/images/$(input_key "$cache/packages/bootstrap").iso
image_work=$(cache_work_folder "$cached")
cp "$work/$image_name" "$image_work/image.iso"
rm -f "$cache"/images/*.iso
mv -T "$image_work/image.iso" "$cached"
rmdir "$image_work"
cp --reflink=auto "$cached" "$output_dir/$image_name"
note "built in $((SECONDS - started)) s: $(du -m "$output_dir/$image_name" | cut -f1) MB"
echo "$output_dir/$image_name"
