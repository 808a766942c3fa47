#!/usr/bin/env bash
# Builds ScanDeck Live: a hybrid ISO (USB stick or CD; legacy BIOS through isolinux, UEFI with
# Secure Boot through Debian's signed shim, GRUB and kernel) made with live-build from Debian's
# packages and the project's own .deb alone, with a FAT partition for the technician's files.
#
#   usage: scripts/live-image.sh [--arch amd64|i386] [OUTPUT_DIR]     (default build/live)
#
# amd64 (the default) makes scandeck-live-VERSION.iso; i386 makes scandeck-live-VERSION-i386.iso
# for 32-bit PCs (Debian's 686 kernel, legacy BIOS only: those PCs have no UEFI), from the same
# configuration and the project's package built for i386 (scripts/package-arch.sh).
# Prints the path of the image in OUTPUT_DIR as its last line. The package downloads are kept in
# /var/cache/scandeck-live (SCANDECK_LIVE_CACHE to change it), shared by both architectures, and
# so is the last image built of each: an image whose inputs are all unchanged (this script,
# packaging/live, the contents of the .deb, the tools' versions, the Debian archive's state and
# the cached bootstrap stage) is taken from there, not built again. The cache is root's alone
# (mode 0700): a cache that holds an entry another user made or may write is refused, since what
# it holds goes into the image. A build takes the bootstrap stage into a copy, which replaces the
# cached one only after a build that succeeded; an image is renamed into place once written whole.
# Needs root: live-build builds the system in a chroot. Nothing built here is run on this machine.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
# shellcheck source=lib/common.sh
source scripts/lib/common.sh
# shellcheck source=lib/cache.sh
source scripts/lib/cache.sh

arch=amd64
if [[ "${1:-}" == --arch ]]; then
    arch=${2:-}
    shift 2 || true
fi
[[ $# -le 1 && ( $arch == amd64 || $arch == i386 ) ]] || fail "usage: $0 [--arch amd64|i386] [OUTPUT_DIR]"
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
mkdir -p "$cache"/{packages,lists,images,stages}
for folder in "$cache" "$cache/stages" "$cache/images"; do
    cache_remove_leftovers "$folder"
done
# apt's folders for unfinished and auxiliary downloads, which its own sandbox user may own: apt
# makes them again (as root, with the sandbox off below).
rm -rf "$cache/lists/partial" "$cache/lists/auxfiles"
# (Earlier builds kept the amd64 stage among the downloads, and named images without their
# architecture.)
find "$cache/images" -maxdepth 1 -regextype egrep -regex '.*/[0-9a-f]{16}\.iso' -delete
if [[ -d "$cache/packages/bootstrap" ]]; then
    if [[ -e "$cache/stages/amd64" ]]; then
        rm -rf --one-file-system "$cache/packages/bootstrap"
    else
        mv "$cache/packages/bootstrap" "$cache/stages/amd64"
    fi
fi
# The root file systems kept in the cache: the bootstrap stages and the build roots.
mapfile -t trees < <(find "$cache/stages" "$cache" -mindepth 1 -maxdepth 1 -type d \
    \( -path "$cache/stages/*" -o -name 'build-root-*' \))
cache_check_private "$cache" "${trees[@]}"
stage=$cache/stages/$arch

# --- the project's package
if [[ $arch == amd64 ]]; then
    deb=$(scripts/package.sh | tail -n 1)
    image_suffix=""
else
    deb=$(scripts/package-arch.sh "$arch" "$cache/build-root-$arch" "$mirror" "$codename" | tail -n 1)
    image_suffix=-$arch
fi
[[ -f "$deb" ]] || fail "the project's build made no .deb"
version=$(dpkg-deb -f "$deb" Version)
image_name=scandeck-live-$version$image_suffix.iso

work=$(mktemp -d /var/tmp/scandeck-live.XXXXXX)
cleanup() {
    # A failed live-build can leave /proc, /sys and /dev/pts mounted in its chroot.
    if [[ -d "$work/lb/chroot" ]]; then
        findmnt -rn -o TARGET | grep "^$work/" | sort -r | xargs -r -n 1 umount -l 2>/dev/null || true
    fi
    rm -rf --one-file-system "$work"
    # live-build's cache folder, when no build that succeeded put its stage in place.
    [[ -z "${lb_cache:-}" ]] || rm -rf --one-file-system "$lb_cache"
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
        echo "$arch $mirror $security $codename $version"
        sha256sum scripts/live-image.sh
        (cd packaging/live && find . -type f -print0 | sort -z | xargs -0 sha256sum)
        (cd "$work/deb" && find . -printf '%P %y %m %l\n' | sort &&
            find . -type f -print0 | sort -z | xargs -0 sha256sum)
        dpkg-deb -f "$deb"
        cat "$cache"/lists/*_InRelease
        stage_digest "$1" | sha256sum
    } | sha256sum | cut -c1-16)
}
cached=$cache/images/$arch-$(input_key "$stage").iso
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
# live-build keeps its downloads in ./cache; they live where the machine keeps package caches,
# one folder for both architectures (a .deb's name has its architecture), and the bootstrap stage
# of each architecture beside them. Its cache folder is made beside the stage: live-build gets a
# copy of the downloads and of the stage (links to their files, made in no time), which replace
# them only after a build that succeeded, so that a build stopped half-way (while it copies a
# download in, or after it removed the old stage and before it wrote the new one) leaves them as
# they were.
lb_cache=$(cache_work_folder "$stage")
ln -s "$lb_cache" "$lb_dir/cache"
for part in bootstrap chroot binary; do
    mkdir -p "$cache/packages/packages.$part"
    cp -al "$cache/packages/packages.$part" "$lb_cache/packages.$part"
done
[[ ! -d "$stage" ]] || cp -al "$stage" "$lb_cache/bootstrap"
if [[ $arch == amd64 ]]; then
    loaders=syslinux,grub-efi
    lb_arch=(--architecture amd64 --linux-flavours amd64
        --bootloaders "$loaders" --uefi-secure-boot enable)
else
    lb_arch=(--architecture "$arch" --linux-flavours 686
        --bootloaders syslinux --uefi-secure-boot disable)
fi
cd "$lb_dir"
export_source_date_epoch "$source_dir"
note "live-build: configure"
lb config --quiet \
    --mode debian --distribution "$codename" "${lb_arch[@]}" --archive-areas main \
    --mirror-bootstrap "$mirror" --mirror-chroot "$mirror" --mirror-binary "$mirror" \
    --mirror-chroot-security "$security" --mirror-binary-security "$security" \
    --parent-mirror-bootstrap "$mirror" --parent-mirror-chroot "$mirror" \
    --parent-mirror-binary "$mirror" --parent-mirror-chroot-security "$security" \
    --parent-mirror-binary-security "$security" \
    --security true --updates true --backports false \
    --apt-recommends false --apt-indices false --apt-source-archives false \
    --binary-images iso-hybrid \
    --debian-installer none --memtest none --win32-loader false --loadlin false \
    --firmware-binary false --firmware-chroot false \
    --initsystem systemd --initramfs live-boot \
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
[[ -f "binary/$initrd" && -f binary/isolinux/isolinux.bin ]] ||
    fail "live-build left no kernel, initrd or isolinux"
efi=()
if [[ $arch == amd64 ]]; then
    [[ -f binary/boot/grub/efi.img ]] || fail "live-build left no EFI image"
    efi=(-eltorito-alt-boot -e boot/grub/efi.img -no-emul-boot -isohybrid-gpt-basdat)
fi

# --- the boot menus: one entry keeps every IDE driver off, one loads them
# The drivers that may take an IDE function: every libata driver of the image's kernel but the
# AHCI ones, which the image itself may need (SATA sticks, CD drives and disks in AHCI mode).
ide_drivers=$(find chroot/lib/modules/*/kernel/drivers/ata -name '*.ko*' -printf '%f\n' |
    sed 's/\.ko.*$//' | grep -Ev '^(libata|libahci|libahci_platform|ahci|ahci_.*|acard-ahci)$' |
    tr '-' '_' | sort -u | paste -sd, -)
grep -q 'ata_piix' <<<"$ide_drivers" || fail "the image's kernel has no ata_piix module"
# The lists of time zones and keyboards, as submenus of the first entry, where the .in file has
# its @CHOICES@ line.
choices() {
    local loader=$1 kind title number=0 value label
    for kind in timezone keyboard; do
        [[ $kind == timezone ]] && title="Time zone" || title="Keyboard"
        if [[ $loader == isolinux ]]; then
            printf 'menu begin %s\n    menu title %s\n' "$kind" "$title"
        else
            printf 'submenu --unrestricted "%s" {\n' "$title"
        fi
        while read -r entry_kind value label; do
            [[ $entry_kind == "$kind" ]] || continue
            number=$((number + 1))
            if [[ $loader == isolinux ]]; then
                printf '    label %s%d\n        menu label %s\n' "$kind" "$number" "$label"
                printf '        linux @KERNEL@\n        initrd @INITRD@\n'
                printf '        append @APPEND@ modprobe.blacklist=@IDE_DRIVERS@ scandeck.%s=%s\n' \
                    "$kind" "$value"
            else
                printf '    menuentry --unrestricted "%s" {\n' "$label"
                printf '        linux @KERNEL@ @APPEND@ modprobe.blacklist=@IDE_DRIVERS@ scandeck.%s=%s\n' \
                    "$kind" "$value"
                printf '        initrd @INITRD@\n    }\n'
            fi
        done < <(grep -v '^#' "$source_dir/packaging/live/boot/choices.txt")
        if [[ $loader == isolinux ]]; then
            printf '    label %s-back\n        menu label Back\n        menu exit\nmenu end\n' "$kind"
        else
            printf '}\n'
        fi
    done
}
rm -f binary/isolinux/*.cfg
choices isolinux >"$work/choices.isolinux"
choices grub >"$work/choices.grub"
fill_menu() {
    sed -e "/^@CHOICES@\$/{r $work/choices.$2" -e 'd}' "$1" |
        sed -e "s|@VERSION@|$version|g" -e "s|@KERNEL@|/$kernel|g" -e "s|@INITRD@|/$initrd|g" \
            -e "s|@APPEND@|$kernel_append|g" -e "s|@IDE_DRIVERS@|$ide_drivers|g"
}
fill_menu "$source_dir/packaging/live/boot/isolinux.cfg.in" isolinux >binary/isolinux/isolinux.cfg
if [[ ${#efi[@]} -gt 0 ]]; then
    fill_menu "$source_dir/packaging/live/boot/grub.cfg.in" grub >binary/boot/grub/grub.cfg
fi

# --- the technician's FAT partition, and the ISO with it appended as partition 3
fat=$work/files.fat
mkfs.vfat -C -n "$fat_label" "$fat" $((fat_size_mib * 1024)) >/dev/null
for text in README.TXT SETTINGS.TXT; do
    sed 's/$/\r/' "$source_dir/packaging/live/stick/$text" >"$work/$text"
    mcopy -i "$fat" "$work/$text" "::$text"
done
note "writing the ISO"
xorriso -as mkisofs -quiet -R -r -J -joliet-long -l -cache-inodes -iso-level 3 \
    -V "$volume" -A "ScanDeck Live" -publisher "ScanDeck" \
    --modification-date="$(date --utc -d "@$SOURCE_DATE_EPOCH" +%Y%m%d%H%M%S00)" \
    -isohybrid-mbr /usr/lib/ISOLINUX/isohdpfx.bin -partition_offset 16 \
    -b isolinux/isolinux.bin -c isolinux/boot.cat -no-emul-boot -boot-load-size 4 -boot-info-table \
    "${efi[@]}" \
    -append_partition 3 0x0c "$fat" \
    -o "$work/$image_name" binary
[[ -d "$lb_cache/bootstrap/etc" && -x "$lb_cache/bootstrap/bin/sh" ]] ||
    fail "live-build left no bootstrap stage in its cache"
for part in bootstrap chroot binary; do
    cache_publish "$lb_cache/packages.$part" "$cache/packages/packages.$part"
done
cache_publish "$lb_cache/bootstrap" "$stage"
# Named by the inputs it was built from, the stage now kept among them.
cached=$cache/images/$arch-$(input_key "$stage").iso
image_work=$(cache_work_folder "$cached")
cp "$work/$image_name" "$image_work/image.iso"
rm -f "$cache/images/$arch"-*.iso
mv -T "$image_work/image.iso" "$cached"
rmdir "$image_work"
cp --reflink=auto "$cached" "$output_dir/$image_name"
note "built in $((SECONDS - started)) s: $(du -m "$output_dir/$image_name" | cut -f1) MB"
echo "$output_dir/$image_name"
