#!/usr/bin/env bash
# Runs the real port helper against the task-file registers of emulated IDE drives: QEMU
# machines with a stock Debian kernel and a small initramfs of busybox, the helper and our
# probes. The guest prints verdict lines on its serial console; this script checks them. Inside
# the guest the helper reads the guest's emulated ports, which is the point; on this machine
# nothing here runs the helper.
#
#   usage: scripts/emulated-ata-test.sh BIN_DIR
#   BIN_DIR holds scandeck-ports, scandeck-portprobe, scandeck-nofile, scandeck-editor-run and
#   DEDIrazud.ini (e.g. build/dev/bin).
#
# Five boots. Where the helper runs as an ordinary user, it is a copy with the package's file
# capabilities (cap_dac_read_search,cap_sys_rawio+ep), so its rights are those of an install.
#  main: a `pc` machine (i440FX + PIIX) with disks as primary and secondary master. While the
#    channels are free: `--list` shows them free and leaves its input alone; the protocol with
#    Status 50 and no right left, bad requests end it; the editor's reader; `--channel` for
#    the primary; a helper that cannot make its kill timer refuses. Then ata_piix is loaded
#    under a serving helper, which must answer nothing more and end; `--list` shows the
#    channels driven; the helper refuses both, and also when started with a limit of 4, 5, 6
#    or 8 open files.
#  stopped: the same machine with four processors; a helper flooded with requests is stopped at
#    a random moment, ata_piix comes, and the helper, continued seconds later, must answer
#    nothing more and be gone; round after round (SCANDECK_STOPPED_ROUNDS, 20 by default).
#  editor: the same machine with the whole chain: the editor's window and services
#    (scandeck-editor-run, with the Qt libraries and the offscreen platform in the guest),
#    started with --record and monitoring switched on, beside the helper with the package's
#    capabilities, run by an ordinary user. It records polls with Status 50 from the emulated
#    drive; once ata_piix has come, the record and the Log page say that port access is off and
#    name the driver.
#  lockdown: the same machine booted with lockdown=integrity, where ioperm is refused: the
#    helper reads Status 50 through the resource file and holds no right.
#  q35: a `q35` machine, whose AHCI controller `--list` shows as unsupported.
# SCANDECK_GUESTS="stopped q35" boots only those. Every case that cannot run fails the script.
set -euo pipefail
scripts=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib/common.sh
source "$scripts/lib/common.sh"
# shellcheck source=lib/qemu.sh
source "$scripts/lib/qemu.sh"

[[ $# -eq 1 ]] || fail "usage: $0 BIN_DIR"
bin_dir=$(cd "$1" && pwd) || fail "no folder $1"
helper="$bin_dir/scandeck-ports"
probe="$bin_dir/scandeck-portprobe"
nofile="$bin_dir/scandeck-nofile"
editor="$bin_dir/scandeck-editor-run"
for program in "$helper" "$probe" "$nofile" "$editor"; do
    [[ -x "$program" ]] || fail "$program is missing; build it first"
done
[[ -f "$bin_dir/DEDIrazud.ini" ]] || fail "$bin_dir/DEDIrazud.ini is missing; build first"

work=$(mktemp -d "${TMPDIR:-/tmp}/scandeck-emulated-ata.XXXXXX")
cleanup() {
    qemu_stop
    rm -rf "$work"
}
started=$SECONDS
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- what the test needs from Debian
"$scripts/install-deps.sh" emulated
command -v qemu-system-x86_64 >/dev/null || fail "qemu-system-x86_64 is not installed"
[[ -x /bin/busybox ]] || fail "busybox is not installed"

# --- a stock kernel and its modules, unpacked, not installed
kernel_package=$(apt-cache depends linux-image-amd64 2>/dev/null |
    awk '/Depends: linux-image-[0-9]/ { print $2; exit }')
[[ -n "$kernel_package" ]] || fail "no linux-image package is known to apt (run apt-get update)"
(cd "$work" && apt-get download -qq "$kernel_package" 2>/dev/null) ||
    fail "cannot download $kernel_package"
dpkg -x "$work"/"$kernel_package"_*.deb "$work/kernel"
vmlinuz=$(find "$work/kernel/boot" -name 'vmlinuz-*' | sort | head -n 1)
[[ -n "$vmlinuz" ]] || fail "$kernel_package holds no vmlinuz"
modules_dir=$(find "$work/kernel/lib/modules" -mindepth 1 -maxdepth 1 | sort | head -n 1)

# --- the initramfs: busybox, our programs with their shared libraries, four modules, and the
# guest's own scripts (scripts/emulated-guest: its init and two to load and unload ata_piix)
root="$work/root"
mkdir -p "$root"/{bin,dev,proc,sys,tmp,opt,modules}
cp /bin/busybox "$root/bin/busybox"
for program in "$helper" "$probe" "$nofile"; do
    copy_program "$program" /bin "$root"
done
cp "$scripts/emulated-guest/init" "$root/init"
cp "$scripts/emulated-guest/load-ata-piix" "$scripts/emulated-guest/free-ata-piix" "$root/bin/"
# libata needs the SCSI core; the order is that of their dependencies.
for module in drivers/scsi/scsi_common drivers/scsi/scsi_mod drivers/ata/libata \
    drivers/ata/ata_piix; do
    file="$modules_dir/kernel/$module.ko"
    [[ -f "$file" ]] || fail "$kernel_package has no $module.ko"
    cp "$file" "$root/modules/"
done

(cd "$root" && find . | cpio -o -H newc --quiet) | gzip -1 >"$work/initrd.gz"

# The editor boot's initramfs has a second part: the window's program, its Qt libraries, the
# offscreen platform and a font. The kernel unpacks both parts, one after the other.
qt_plugins=$(dirname "$(dirname "$(find /usr/lib -path '*qt6/plugins/platforms/libqoffscreen.so' |
    head -n 1)")")
[[ -f "$qt_plugins/platforms/libqoffscreen.so" ]] || fail "Qt's offscreen platform is missing"
fonts=/usr/share/fonts/truetype/liberation
[[ -d $fonts ]] || fail "no $fonts (package fonts-liberation)"
editor_root="$work/editor-root"
mkdir -p "$editor_root/bin" "$editor_root$qt_plugins/platforms" "$editor_root/etc" \
    "$editor_root$(dirname "$fonts")"
cp "$editor" "$bin_dir/DEDIrazud.ini" "$editor_root/bin/"
cp "$qt_plugins/platforms/libqoffscreen.so" "$editor_root$qt_plugins/platforms/"
cp -rL /etc/fonts "$editor_root/etc/"
cp -r "$fonts" "$editor_root$(dirname "$fonts")/"
for program in "$editor" "$qt_plugins/platforms/libqoffscreen.so"; do
    copy_libraries "$program" "$editor_root" "$root"
done
(cd "$editor_root" && find . | cpio -o -H newc --quiet) | gzip -1 >"$work/editor.gz"
cat "$work/initrd.gz" "$work/editor.gz" >"$work/initrd-editor.gz"
truncate -s 16M "$work/primary.img" "$work/secondary.img"

# Boots one guest under software emulation (KVM is not always there, and nested KVM can hang)
# and checks its verdicts. usage: boot NAME MACHINE SECONDS "EXTRA KERNEL ARGS" "VERDICTS" DRIVE...
failed=0
guests=${SCANDECK_GUESTS:-main stopped editor lockdown q35}
boot() {
    local name=$1 machine=$2 seconds=$3 append=$4 verdicts=$5
    shift 5
    [[ " $guests " == *" $name "* ]] || return 0
    local console="$work/$name.console"
    local drives=()
    for image in "$@"; do
        drives+=(-drive "$image")
    done
    qemu_start "$work/$name" timeout "$seconds" qemu-system-x86_64 -machine "$machine" -accel tcg \
        -m "${guest_memory:-256}" -smp "${guest_cpus:-1}" \
        -kernel "$vmlinuz" -initrd "$work/${guest_initrd:-initrd.gz}" \
        -append "console=ttyS0 panic=-1 loglevel=3 scandeck.boot=$name $append" \
        "${drives[@]}" \
        -nic none -display none -monitor none -serial file:"$console" -no-reboot
    local qemu_status=0
    qemu_wait || qemu_status=$?
    if [[ $qemu_status -eq 124 ]]; then
        show_console "$work/$name"
        fail "the $name guest did not finish within $seconds s"
    fi
    grep -q "SCANDECK-GUEST done" "$console" 2>/dev/null ||
        { show_console "$work/$name"; fail "the $name guest did not run all cases (qemu exit $qemu_status)"; }
    local case_failed=0 unlisted
    # Any case that fails fails the boot, also one missing from the list above.
    unlisted=$(tr -d '\r' <"$console" | sed -n 's/^SCANDECK-VERDICT \(.*\) FAIL$/\1/p' |
        while read -r verdict; do [[ " $verdicts " == *[[:space:]]"$verdict"[[:space:]]* ]] || echo "$verdict"; done)
    for verdict in $unlisted; do
        echo "emulated-ata-test: $name: $verdict FAIL"
        case_failed=1
    done
    for verdict in $verdicts; do
        if grep -q "SCANDECK-VERDICT $verdict PASS" "$console"; then
            echo "emulated-ata-test: $name: $verdict PASS"
        else
            echo "emulated-ata-test: $name: $verdict FAIL"
            case_failed=1
        fi
    done
    if [[ $case_failed -ne 0 ]]; then
        show_console "$work/$name"
        failed=1
    else
        sed -n '/SCANDECK-GUEST up/,/SCANDECK-GUEST done/p' "$console" | tr -d '\r' |
            sed "s/^/  $name: /"
    fi
}

primary="file=$work/primary.img,if=ide,index=0,format=raw"
secondary="file=$work/secondary.img,if=ide,index=2,format=raw"
boot main pc 240 "" \
    "list-free protocol-poll protocol reader channel0 no-kill-timer recheck list-driven driver
     channel0-driven
     nofile-4 nofile-5 nofile-6 nofile-8" \
    "$primary" "$secondary"
# Four processors and a clock source that the helper reads through a system call, as on many PCs
# of the IDE years, give a stop between a check and a read its best chance.
stopped_rounds=${SCANDECK_STOPPED_ROUNDS:-20}
stopped_seconds=4
guest_cpus=4 boot stopped pc $((120 + stopped_rounds * (stopped_seconds + 8))) \
    "clocksource=acpi_pm scandeck.rounds=$stopped_rounds scandeck.stop=$stopped_seconds" \
    "stopped" "$primary" "$secondary"
guest_cpus=2 guest_memory=1024 guest_initrd=initrd-editor.gz boot editor pc 420 "" "editor" \
    "$primary" "$secondary"
boot lockdown pc 120 "lockdown=integrity" "lockdown-on lockdown lockdown-root" "$secondary"
boot q35 q35 120 "" "ahci"

[[ $failed -eq 0 ]] || fail "a case failed"
echo "emulated-ata-test: all cases passed in $((SECONDS - started)) s"
