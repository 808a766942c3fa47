#!/usr/bin/env bash
# Runs the real port helper against the task-file registers of an emulated IDE drive: a QEMU
# `pc` machine (i440FX + PIIX) with a raw disk as secondary master, a stock Debian kernel and a
# small initramfs of busybox, the helper and our probe. The guest prints verdict lines on its
# serial console; this script checks them. Inside the guest the helper reads the guest's
# emulated ports, which is the point; on this machine nothing here runs the helper.
#
#   usage: scripts/emulated-ata-test.sh BIN_DIR
#   BIN_DIR holds scandeck-ports and scandeck-portprobe (e.g. build/dev/bin).
#
# Cases: (1) channel free: "OK", a full poll with Status 50, no rights left in the helper, bad
# requests end it; (2) ata_piix bound: the helper answers "NO" naming the driver; (3) the
# editor's port reader reads the same Status 50 through the helper. A case that cannot run
# fails the script.
set -euo pipefail

fail() {
    echo "emulated-ata-test: FAIL: $*" >&2
    exit 1
}

[[ $# -eq 1 ]] || fail "usage: $0 BIN_DIR"
bin_dir=$(cd "$1" && pwd) || fail "no folder $1"
helper="$bin_dir/scandeck-ports"
probe="$bin_dir/scandeck-portprobe"
[[ -x "$helper" ]] || fail "$helper is missing; build it first"
[[ -x "$probe" ]] || fail "$probe is missing; build it first"

work=$(mktemp -d "${TMPDIR:-/tmp}/scandeck-emulated-ata.XXXXXX")
qemu_pid=""
cleanup() {
    if [[ -n "$qemu_pid" ]] && kill -0 "$qemu_pid" 2>/dev/null; then
        kill "$qemu_pid" 2>/dev/null || true
        wait "$qemu_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- what the test needs from Debian
needed=(qemu-system-x86 busybox-static cpio)
missing=()
for package in "${needed[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    echo "emulated-ata-test: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
        fail "cannot install ${missing[*]}"
fi
command -v qemu-system-x86_64 >/dev/null || fail "qemu-system-x86_64 is not installed"
[[ -x /bin/busybox ]] || fail "busybox is not installed"

# --- a stock kernel and its modules, unpacked, not installed
kernel_package=$(apt-cache depends linux-image-amd64 2>/dev/null |
    awk '/Depends: linux-image-[0-9]/ { print $2; exit }')
[[ -n "$kernel_package" ]] || fail "no linux-image package is known to apt (run apt-get update)"
(cd "$work" && apt-get download -qq "$kernel_package" 2>/dev/null) ||
    fail "cannot download $kernel_package"
dpkg -x "$work"/"$kernel_package"_*.deb "$work/kernel"
vmlinuz=$(ls "$work"/kernel/boot/vmlinuz-* 2>/dev/null | head -n 1)
[[ -n "$vmlinuz" ]] || fail "$kernel_package holds no vmlinuz"
modules_dir=$(ls -d "$work"/kernel/lib/modules/* | head -n 1)

# --- the initramfs: busybox, our two programs with their shared libraries, four modules
root="$work/root"
mkdir -p "$root"/{bin,dev,proc,sys,tmp,modules}
cp /bin/busybox "$root/bin/busybox"
for program in "$helper" "$probe"; do
    cp "$program" "$root/bin/"
    # ldd only lists the libraries; it does not run the program.
    for library in $(ldd "$program" | awk '/=> \// { print $3 } /^\t\// { print $1 }'); do
        mkdir -p "$root$(dirname "$library")"
        cp -L "$library" "$root$library"
    done
done
# libata needs the SCSI core; the order is that of their dependencies.
for module in drivers/scsi/scsi_common drivers/scsi/scsi_mod drivers/ata/libata \
    drivers/ata/ata_piix; do
    file="$modules_dir/kernel/$module.ko"
    [[ -f "$file" ]] || fail "$kernel_package has no $module.ko"
    cp "$file" "$root/modules/"
done

cat >"$root/init" <<'GUEST'
#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
echo "SCANDECK-GUEST up"
for device in /sys/bus/pci/devices/*; do
    driver=$(readlink "$device/driver" 2>/dev/null)
    echo "pci $(basename "$device") class $(cat "$device/class") driver ${driver##*/}"
done

echo "== case 1: channel free, the helper's protocol"
/bin/scandeck-portprobe protocol /bin/scandeck-ports

echo "== case 3: the editor's port reader through the helper"
/bin/scandeck-portprobe reader /bin/scandeck-ports

echo "== case 2: channel driven by ata_piix"
for module in scsi_common scsi_mod libata ata_piix; do
    insmod "/modules/$module.ko" || echo "insmod $module failed"
done
bound=""
for device in /sys/bus/pci/devices/*; do
    case "$(cat "$device/class")" in 0x0101*)
        driver=$(readlink "$device/driver" 2>/dev/null)
        [ -n "$driver" ] && bound="${driver##*/} ($(basename "$device"))" ;;
    esac
done
echo "IDE controller driven by: ${bound:-nothing}"
line=$(/bin/scandeck-ports </dev/null)
code=$?
echo "helper: $line (exit $code)"
if [ -n "$bound" ] && [ "$code" = 1 ] &&
    [ "$line" = "NO channel 0x170-0x177 is driven by kernel driver $bound" ]; then
    echo "SCANDECK-VERDICT driver PASS"
else
    echo "SCANDECK-VERDICT driver FAIL"
fi
echo "SCANDECK-GUEST done"
poweroff -f
GUEST
chmod +x "$root/init"
(cd "$root" && find . | cpio -o -H newc --quiet) | gzip -1 >"$work/initrd.gz"
truncate -s 16M "$work/disk.img"

# --- boot, under software emulation: KVM is not always there, and nested KVM can hang
console="$work/console.log"
timeout 90 qemu-system-x86_64 -machine pc -accel tcg -m 256 \
    -kernel "$vmlinuz" -initrd "$work/initrd.gz" \
    -append "console=ttyS0 panic=-1 loglevel=3" \
    -drive file="$work/disk.img",if=ide,index=2,format=raw \
    -nic none -display none -monitor none -serial file:"$console" -no-reboot \
    </dev/null >"$work/qemu.log" 2>&1 &
qemu_pid=$!
qemu_status=0
wait "$qemu_pid" || qemu_status=$?
qemu_pid=""

show_console() {
    echo "---- guest console"
    tr -d '\r' <"$console" 2>/dev/null || true
    echo "---- qemu"
    cat "$work/qemu.log"
    echo "----"
}
[[ $qemu_status -eq 124 ]] && { show_console; fail "the guest did not finish within 90 s"; }
grep -q "SCANDECK-GUEST done" "$console" 2>/dev/null ||
    { show_console; fail "the guest did not run all cases (qemu exit $qemu_status)"; }

failed=0
for case_name in "1 protocol" "2 driver" "3 reader"; do
    set -- $case_name
    if grep -q "SCANDECK-VERDICT $2 PASS" "$console"; then
        echo "emulated-ata-test: case $1 ($2) PASS"
    else
        echo "emulated-ata-test: case $1 ($2) FAIL"
        failed=1
    fi
done
if [[ $failed -ne 0 ]]; then
    show_console
    fail "a case failed"
fi
sed -n '/SCANDECK-GUEST up/,/SCANDECK-GUEST done/p' "$console" | tr -d '\r' | sed 's/^/  guest: /'
echo "emulated-ata-test: all three cases passed"
