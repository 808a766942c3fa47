#!/usr/bin/env bash
# Boots ScanDeck Live in QEMU as a technician would on a bench PC, and checks what the stick
# keeps afterwards. Two boots, each of a fresh copy of the image as the stick, with an emulated
# disk on an IDE channel:
#  bios: a `pc` machine (PIIX) under SeaBIOS, the stick on USB (xHCI), the disk as secondary
#    master of the PIIX IDE function.
#  uefi: a `q35` machine under OVMF with Secure Boot on (Debian's secure-boot firmware and a copy
#    of its variables with Microsoft's keys enrolled), the stick on the AHCI controller, the disk
#    on an added PIIX3 IDE function; the kernel must be locked down.
# In each the test waits for the editor's main window on the screen (QEMU monitor's screendump,
# kept as PNG), clicks "On/Off" through the emulated tablet as a technician would, lets it poll,
# clicks Exit, after which the session shows its question (kept as PNG too), and presses the
# power button. Clicks, not a test-only boot option or hook: the image under test is the one
# shipped, and the form's fixed layout tells where the controls are. The stick's FAT partition
# must then hold the record of that run, with Status 50 read by the image's port helper from the
# emulated disk, and this boot's lines in scandeck-live.log: the IDE drivers kept off, the
# channel free, no listening socket; and nothing else. The image is never booted or entered on
# this machine itself: only QEMU runs it.
#
#   usage: scripts/live-image-test.sh ISO [SCREENSHOT_DIR]   (default build/live/test)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/common.sh
source scripts/lib/common.sh
# shellcheck source=lib/qemu.sh
source scripts/lib/qemu.sh
note() { echo "live-image-test: $*"; }

[[ $# -ge 1 && $# -le 2 ]] || fail "usage: $0 ISO [SCREENSHOT_DIR]"
iso=$(realpath "$1")
[[ -f "$iso" ]] || fail "no image $1"
shots=$(mkdir -p "${2:-build/live/test}" && cd "${2:-build/live/test}" && pwd)
guest_tool=$PWD/scripts/live-guest.py

scripts/install-deps.sh live-test
ovmf_code=/usr/share/OVMF/OVMF_CODE_4M.secboot.fd
ovmf_vars=/usr/share/OVMF/OVMF_VARS_4M.ms.fd
[[ -f "$ovmf_code" && -f "$ovmf_vars" ]] || fail "the ovmf package has no secure-boot firmware"

work=$(mktemp -d "${TMPDIR:-/tmp}/scandeck-live-test.XXXXXX")
cleanup() {
    qemu_stop
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
started=$SECONDS

guest() { /usr/bin/python3 "$guest_tool" "$@"; }

# The byte offset of the stick's FAT partition: partition 3 of the image's MBR.
fat_offset() {
    local start
    start=$(od -An -tu4 -j $((446 + 2 * 16 + 8)) -N4 "$1" | tr -d ' ')
    [[ "$start" -gt 0 ]] || fail "the image has no partition 3"
    echo $((start * 512))
}

# Waits for the main window, switches monitoring on, lets the helper poll, powers off.
# usage: run_guest NAME MACHINE QEMU_ARGUMENT...
run_guest() {
    local name=$1 machine=(-machine "$2")
    shift 2
    local qmp=$work/$name.qmp
    local booted=$SECONDS
    qemu_start "$work/$name" qemu-system-x86_64 -accel tcg -smp 4 -m 1536 "${machine[@]}" \
        -device qemu-xhci,id=xhci -device usb-tablet,bus=xhci.0 -vga std "$@" \
        -nic none -display none -serial file:"$work/$name.console" \
        -qmp unix:"$qmp",server=on,wait=off -no-reboot

    local shot=$shots/$name-window.png window="" seen=""
    while [[ $((SECONDS - booted)) -lt 600 ]]; do
        sleep 4
        kill -0 "$qemu_pid" 2>/dev/null || { show_console "$work/$name" 40; fail "$name: QEMU ended early"; }
        [[ -S "$qmp" ]] || continue
        seen=$(guest "$qmp" screenshot "$shot" 2>/dev/null) || continue
        window=$(sed -n 's/^window //p' <<<"$seen")
        [[ -n "$window" ]] && break
    done
    if [[ -z "$window" ]]; then
        show_console "$work/$name" 40
        fail "$name: no main window on the screen after $((SECONDS - booted)) s (last screen: $shot)"
    fi
    local boot_seconds=$((SECONDS - booted))
    note "$name: main window at ${window// /,} after $boot_seconds s; screenshot $shot"
    echo "$name $boot_seconds" >>"$work/boot-times"

    # "On/Off" in the Monitoring group, where the form puts it.
    local size x y on_off_x on_off_y exit_x exit_y
    read -r size < <(head -n 1 <<<"$seen" | tr ' ' 'x')
    read -r x y <<<"$window"
    read -r on_off_x on_off_y < <(guest centre MonOnOff)
    read -r exit_x exit_y < <(guest centre ExitBut)
    guest "$qmp" click $((x + on_off_x)) $((y + on_off_y)) "${size%x*}" "${size#*x}"
    sleep 12
    guest "$qmp" screenshot "$shots/$name-monitoring.png" >/dev/null

    # Exit closes the editor; the session then asks what next.
    guest "$qmp" click $((x + exit_x)) $((y + exit_y)) "${size%x*}" "${size#*x}"
    sleep 8
    local closed
    closed=$(guest "$qmp" screenshot "$shots/$name-closed.png")
    ! grep -q '^window' <<<"$closed" ||
        fail "$name: the main window is still there after Exit ($shots/$name-closed.png)"
    guest "$qmp" powerdown
    local waited=0
    while kill -0 "$qemu_pid" 2>/dev/null; do
        [[ $waited -lt 180 ]] || { show_console "$work/$name" 40; fail "$name: the guest did not power off"; }
        sleep 2
        waited=$((waited + 2))
    done
    qemu_wait 2>/dev/null || true
}

# Checks what the stick of boot NAME holds. usage: check_stick NAME STICK FIRMWARE LOCKDOWN
# LOCKDOWN is the kernel's lockdown mode that must be in force (none, integrity ...).
check_stick() {
    local name=$1 stick=$2 firmware=$3 lockdown=$4
    local image files records record log
    image="$stick@@$(fat_offset "$stick")"
    files=$(mdir -i "$image" -/ -b :: | sed 's|^::/||' | sort)
    records=$(grep '^records/.' <<<"$files" || true)
    local expected
    expected=$(printf '%s\n' README.TXT records/ "$records" scandeck-live.log | sort)
    [[ "$files" == "$expected" ]] ||
        fail "$name: the stick holds other files than its own, the log and one record: $files"
    [[ $(wc -l <<<"$records") -eq 1 && -n "$records" ]] ||
        fail "$name: the stick holds no single record: ${records:-none}"
    record=$(mtype -i "$image" "::$records")
    log=$(mtype -i "$image" ::scandeck-live.log | tr -d '\r')
    printf '%s\n' "$record" >"$shots/$name-record.txt"
    printf '%s\n' "$log" >"$shots/$name-scandeck-live.log"

    grep -q '^# ScanDeck record: channel 0x170, interval 1000 ms' <<<"$record" ||
        fail "$name: the record has no header for the default channel: $(head -n 2 <<<"$record")"
    # Lines: time Status Head CylHigh CylLow SecNum SecCount Error Data.
    local polls ready
    polls=$(grep -cv '^#' <<<"$record" || true)
    ready=$(awk '!/^#/ && $2 == "50"' <<<"$record" | wc -l)
    [[ $polls -ge 3 && $ready -eq $polls ]] ||
        fail "$name: $ready of $polls polls read Status 50: $(tail -n 3 <<<"$record")"
    note "$name: the record on the stick has $polls polls, all with Status 50"

    local check
    for check in "firmware: $firmware;" "lockdown: .*\[$lockdown\]" "IDE drivers: kept off\$" \
        "listening network sockets: 0\$" "/1 0x170 0x376 free\$"; do
        grep -q -- "$check" <<<"$log" || fail "$name: scandeck-live.log has no \"$check\": $log"
    done
    note "$name: scandeck-live.log: $firmware, lockdown $lockdown, IDE drivers off, channel free"
}

# The boot menus, as both loaders read them: the first entry keeps the IDE drivers off (those of
# the chips the helper knows among them, the AHCI driver not), the second loads them; neither
# menu waits for ever.
check_menus() {
    xorriso -osirrox on -indev "$iso" -extract /isolinux/isolinux.cfg "$work/isolinux.cfg" \
        -extract /boot/grub/grub.cfg "$work/grub.cfg" >/dev/null 2>&1 ||
        fail "cannot read the boot menus of $iso"
    local menu lines driver
    for menu in isolinux grub; do
        if [[ $menu == isolinux ]]; then
            lines=$(grep -E '^\s*append ' "$work/isolinux.cfg")
            grep -qE '^timeout [1-9]' "$work/isolinux.cfg" || fail "isolinux: the menu has no timeout"
        else
            lines=$(grep -E '^\s*linux ' "$work/grub.cfg")
            grep -qE '^set timeout=[1-9]' "$work/grub.cfg" || fail "grub: the menu has no timeout"
        fi
        [[ $(wc -l <<<"$lines") -eq 2 ]] || fail "$menu: not two boot entries: $lines"
        local blocked
        blocked=$(head -n 1 <<<"$lines" | tr ' ' '\n' | sed -n 's/^modprobe\.blacklist=//p' | tr ',' '\n')
        for driver in ata_piix ata_generic pata_via pata_amd pata_jmicron pata_it821x pata_sil680 \
            pata_pdc2027x pata_pdc202xx_old pata_marvell pata_legacy sata_sil sata_via; do
            grep -qx "$driver" <<<"$blocked" || fail "$menu: the first entry does not keep $driver off"
        done
        ! grep -qx ahci <<<"$blocked" || fail "$menu: the first entry keeps ahci off"
        ! tail -n 1 <<<"$lines" | grep -q 'modprobe\.blacklist' ||
            fail "$menu: the entry with the IDE drivers keeps some off"
    done
    note "boot menus: the first entry keeps $(wc -l <<<"$blocked") drivers off, the second none"
}
check_menus

# --- legacy BIOS, the stick on USB
cp "$iso" "$work/bios.stick"
truncate -s 16M "$work/bios.disk"
run_guest bios pc \
    -drive if=none,id=stick,file="$work/bios.stick",format=raw \
    -device usb-storage,bus=xhci.0,drive=stick,bootindex=0 \
    -drive file="$work/bios.disk",if=ide,index=2,format=raw
check_stick bios "$work/bios.stick" "BIOS" none

# --- UEFI with Secure Boot, the stick on AHCI
cp "$iso" "$work/uefi.stick"
cp "$ovmf_vars" "$work/uefi.vars"
truncate -s 16M "$work/uefi.disk"
run_guest uefi q35,smm=on -global driver=cfi.pflash01,property=secure,value=on \
    -drive if=pflash,format=raw,unit=0,file="$ovmf_code",readonly=on \
    -drive if=pflash,format=raw,unit=1,file="$work/uefi.vars" \
    -drive if=none,id=stick,file="$work/uefi.stick",format=raw \
    -device ide-hd,bus=ide.0,drive=stick,bootindex=0 \
    -device piix3-ide,id=pata -drive if=none,id=disk,file="$work/uefi.disk",format=raw \
    -device ide-hd,bus=pata.1,drive=disk
check_stick uefi "$work/uefi.stick" "UEFI, Secure Boot on" integrity

while read -r name seconds; do
    note "boot to the main window, $name: $seconds s"
done <"$work/boot-times"
note "all cases passed in $((SECONDS - started)) s"
