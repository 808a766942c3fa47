#!/usr/bin/env bash
# Boots ScanDeck Live in QEMU as a technician would on a bench PC, and checks what the stick
# keeps afterwards. Three boots, each of a fresh copy of the image as the stick, with an emulated
# disk on an IDE channel:
#  bios: a `pc` machine (PIIX) under SeaBIOS, the stick on USB (xHCI), the disk as secondary
#    master of the PIIX IDE function, and a network card on which nothing may be sent. The boot
#    menu is tried first: keys that would edit it change nothing.
#  uefi: a `q35` machine under OVMF with Secure Boot on (Debian's secure-boot firmware and a copy
#    of its variables with Microsoft's keys enrolled), the stick on the AHCI controller, the disk
#    on an added PIIX3 IDE function; the kernel must be locked down. GRUB's menu is tried first:
#    editing an entry asks for the superuser.
#  locked: as bios, the stick write-protected: the window comes all the same, files in memory.
# In each the test waits for the editor's main window on the screen (QEMU monitor's screendump,
# kept as PNG), clicks "On/Off" through the emulated tablet as a technician would, lets it poll,
# clicks Exit, after which the session shows its question (kept as PNG too), and presses the
# power button. Clicks, not a test-only boot option or hook: the image under test is the one
# shipped, and the form's fixed layout tells where the controls are. The stick's FAT partition
# must then hold the record of that run, with Status 50 read by the image's port helper from the
# emulated disk, and this boot's lines in scandeck-live.log: the IDE drivers kept off, the
# channel free, no listening socket, no interface up, the kernel's settings that keep the
# keyboard and users from the kernel, the partition mounted noexec; and nothing else. The image is never booted or entered on
# this machine itself: only QEMU runs it.
#
#   usage: scripts/live-image-test.sh ISO [SCREENSHOT_DIR]   (default build/live/test)
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
    echo "live-image-test: FAIL: $*" >&2
    exit 1
}
note() { echo "live-image-test: $*"; }

[[ $# -ge 1 && $# -le 2 ]] || fail "usage: $0 ISO [SCREENSHOT_DIR]"
iso=$(realpath "$1")
[[ -f "$iso" ]] || fail "no image $1"
shots=$(mkdir -p "${2:-build/live/test}" && cd "${2:-build/live/test}" && pwd)
guest_tool=$PWD/scripts/live-guest.py

needed=(qemu-system-x86 ovmf mtools xorriso python3)
missing=()
for package in "${needed[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    note "installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
        fail "cannot install ${missing[*]}"
fi
ovmf_code=/usr/share/OVMF/OVMF_CODE_4M.secboot.fd
ovmf_vars=/usr/share/OVMF/OVMF_VARS_4M.ms.fd
[[ -f "$ovmf_code" && -f "$ovmf_vars" ]] || fail "the ovmf package has no secure-boot firmware"

work=$(mktemp -d "${TMPDIR:-/tmp}/scandeck-live-test.XXXXXX")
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
started=$SECONDS

guest() { /usr/bin/python3 "$guest_tool" "$@"; }

# The byte offset of the stick's FAT partition: partition 3 of the image's MBR.
fat_offset() {
    local start
    start=$(od -An -tu4 -j $((446 + 2 * 16 + 8)) -N4 "$1" | tr -d ' ')
    [[ "$start" -gt 0 ]] || fail "the image has no partition 3"
    echo $((start * 512))
}

show_console() {
    echo "---- guest console ($1, last lines)"
    tr -d '\r' <"$work/$1.console" 2>/dev/null | tail -n 40 || true
    echo "---- qemu"
    cat "$work/$1.qemu" 2>/dev/null || true
    echo "----"
}

# The legacy BIOS menu (vesamenu's 640 x 480 screen), locked: Tab (edit the entry), then e
# (typed into an editor, were there one) and Esc (to the boot: prompt) leave the screen as it is.
# The first key stops the countdown, so the screens are compared from the first key on. Enter
# then boots the first entry. usage: try_isolinux_menu NAME QMP
try_isolinux_menu() {
    local name=$1 qmp=$2 waited=0 size
    while :; do
        size=$(guest "$qmp" screenshot "$work/$name-menu.png" 2>/dev/null | head -n 1) || size=""
        [[ "$size" != "640 480" ]] || break
        [[ $waited -lt 120 ]] || fail "$name: no boot menu on the screen after $waited s"
        sleep 0.5
        waited=$((waited + 1))
    done
    local key previous="" shot
    for key in tab e esc; do
        guest "$qmp" keys "$key"
        sleep 1.5
        shot=$shots/$name-menu-after-$key.png
        guest "$qmp" screenshot "$shot" >/dev/null
        [[ -z "$previous" ]] || cmp -s "$previous" "$shot" ||
            fail "$name: the boot menu changed on $key ($previous, $shot): it is not locked"
        previous=$shot
    done
    note "$name: boot menu locked: Tab, e and Esc change nothing"
    guest "$qmp" keys ret
}

# GRUB's menu, locked: e (edit the entry) asks for a user name instead of opening the editor.
# GRUB's screen is mirrored on the firmware's serial console, where its words can be read.
# usage: try_grub_menu NAME QMP
try_grub_menu() {
    local name=$1 qmp=$2 console=$work/$1.console waited=0
    until tr -d '\r' <"$console" 2>/dev/null | grep -q 'ScanDeck (IDE channels'; do
        [[ $waited -lt 240 ]] || fail "$name: no GRUB menu on the serial console after $((waited / 2)) s"
        sleep 0.5
        waited=$((waited + 1))
    done
    guest "$qmp" keys e
    sleep 3
    guest "$qmp" screenshot "$shots/$name-menu-after-e.png" >/dev/null
    local screen
    screen=$(tr -d '\r' <"$console" | sed 's/\x1b\[[0-9;]*[A-Za-z]//g')
    grep -q 'Enter username' <<<"$screen" ||
        fail "$name: e in the GRUB menu asked for no user name ($shots/$name-menu-after-e.png)"
    ! grep -qi 'emacs-like' <<<"$screen" || fail "$name: e in the GRUB menu opened the editor"
    # An empty user name and password are refused; GRUB then shows its menu again.
    guest "$qmp" keys ret ret
    sleep 4
    guest "$qmp" keys ret
    note "$name: boot menu locked: e asks for the superuser"
}

# Waits for the main window, switches monitoring on, lets the helper poll, powers off. MENU is
# the boot menu tried first: isolinux, grub or none.
# usage: run_guest NAME MACHINE MENU QEMU_ARGUMENT...
run_guest() {
    local name=$1 machine=(-machine "$2") menu=$3
    shift 3
    local qmp=$work/$name.qmp
    local booted=$SECONDS
    qemu-system-x86_64 -accel tcg -smp 4 -m 1536 "${machine[@]}" \
        -device qemu-xhci,id=xhci -device usb-tablet,bus=xhci.0 -vga std "$@" \
        -nic none -display none -serial file:"$work/$name.console" \
        -qmp unix:"$qmp",server=on,wait=off -no-reboot \
        </dev/null >"$work/$name.qemu" 2>&1 &
    qemu_pid=$!
    local waited=0
    until [[ -S "$qmp" ]]; do
        [[ $waited -lt 60 ]] || fail "$name: QEMU made no monitor socket"
        sleep 0.5
        waited=$((waited + 1))
    done
    case $menu in
    isolinux) try_isolinux_menu "$name" "$qmp" ;;
    grub) try_grub_menu "$name" "$qmp" ;;
    esac

    local shot=$shots/$name-window.png window="" seen=""
    while [[ $((SECONDS - booted)) -lt 600 ]]; do
        sleep 4
        kill -0 "$qemu_pid" 2>/dev/null || { show_console "$name"; fail "$name: QEMU ended early"; }
        [[ -S "$qmp" ]] || continue
        seen=$(guest "$qmp" screenshot "$shot" 2>/dev/null) || continue
        window=$(sed -n 's/^window //p' <<<"$seen")
        [[ -n "$window" ]] && break
    done
    if [[ -z "$window" ]]; then
        show_console "$name"
        fail "$name: no main window on the screen after $((SECONDS - booted)) s (last screen: $shot)"
    fi
    local boot_seconds=$((SECONDS - booted))
    note "$name: main window at ${window// /,} after $boot_seconds s; screenshot $shot"
    echo "$name $boot_seconds" >>"$work/boot-times"

    # "On/Off" in the Monitoring group: the group's corner is at 152,296 in the window, the
    # box's at 8,16 in the group, its caption beside it.
    local size x y
    read -r size < <(head -n 1 <<<"$seen" | tr ' ' 'x')
    read -r x y <<<"$window"
    guest "$qmp" click $((x + 152 + 8 + 30)) $((y + 296 + 16 + 8)) "${size%x*}" "${size#*x}"
    sleep 12
    guest "$qmp" screenshot "$shots/$name-monitoring.png" >/dev/null

    # Exit (at 520,368 in the window) closes the editor; the session then asks what next.
    guest "$qmp" click $((x + 520 + 32)) $((y + 368 + 8)) "${size%x*}" "${size#*x}"
    sleep 8
    local closed
    closed=$(guest "$qmp" screenshot "$shots/$name-closed.png")
    ! grep -q '^window' <<<"$closed" ||
        fail "$name: the main window is still there after Exit ($shots/$name-closed.png)"
    guest "$qmp" powerdown
    waited=0
    while kill -0 "$qemu_pid" 2>/dev/null; do
        [[ $waited -lt 180 ]] || { show_console "$name"; fail "$name: the guest did not power off"; }
        sleep 2
        waited=$((waited + 2))
    done
    wait "$qemu_pid" 2>/dev/null || true
    qemu_pid=""
}

# The boot log's lines that say the kiosk is closed: no SysRq, no tracing but by root, no user
# namespaces for users, no network interface up, no cron. usage: check_locked NAME WHERE LOG
check_locked() {
    local name=$1 where=$2 log=$3 check
    for check in "kernel settings: kernel.sysrq=0 kernel.yama.ptrace_scope=[123] kernel.unprivileged_userns_clone=0\$" \
        "; up: none\$" "^cron: none\$"; do
        grep -qE -- "$check" <<<"$log" || fail "$name: $where has no \"$check\": $log"
    done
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
    check_locked "$name" "scandeck-live.log" "$log"
    local option
    for option in noexec nosuid nodev; do
        grep -qE "^files mount: vfat .*\b$option\b" <<<"$log" ||
            fail "$name: the stick's partition is not mounted $option: $(grep '^files mount' <<<"$log")"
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
    local line
    for line in 'allowoptions 0' 'noescape 1'; do
        grep -qx "$line" "$work/isolinux.cfg" || fail "isolinux: the menu has no \"$line\""
    done
    for line in '^set superusers=' '^password_pbkdf2 '; do
        grep -q "$line" "$work/grub.cfg" || fail "grub: the menu has no superuser with a password"
    done
    ! grep -E '^menuentry ' "$work/grub.cfg" | grep -qv -- '--unrestricted' ||
        fail "grub: an entry boots only for the superuser"
    ! grep -q 'fwsetup' "$work/grub.cfg" || fail "grub: the menu opens the firmware's settings"
    note "boot menus: the first entry keeps $(wc -l <<<"$blocked") drivers off, the second none"
}
check_menus

# --- legacy BIOS, the stick on USB
cp "$iso" "$work/bios.stick"
truncate -s 16M "$work/bios.disk"
# A network card on QEMU's user network with restrict=on, so that nothing the guest might send
# leaves QEMU; filter-dump keeps every frame the guest sends or gets. None may be sent.
run_guest bios pc isolinux \
    -drive if=none,id=stick,file="$work/bios.stick",format=raw \
    -device usb-storage,bus=xhci.0,drive=stick,bootindex=0 \
    -drive file="$work/bios.disk",if=ide,index=2,format=raw \
    -netdev user,id=n0,restrict=on -device e1000,netdev=n0 \
    -object filter-dump,id=f0,netdev=n0,file="$work/bios.pcap"
check_stick bios "$work/bios.stick" "BIOS" none
# A pcap file is a 24-byte header and then the frames.
[[ -f "$work/bios.pcap" ]] || fail "bios: QEMU kept no capture of the network card"
frames=$(($(stat -c %s "$work/bios.pcap") - 24))
[[ $frames -eq 0 ]] || { cp "$work/bios.pcap" "$shots/bios.pcap"; fail "bios: the image sent $frames bytes on the network ($shots/bios.pcap)"; }
grep -qE '^network interfaces: [a-z]' "$shots/bios-scandeck-live.log" ||
    fail "bios: the image saw no network card"
note "bios: a network card, nothing sent on it"

# --- UEFI with Secure Boot, the stick on AHCI
cp "$iso" "$work/uefi.stick"
cp "$ovmf_vars" "$work/uefi.vars"
truncate -s 16M "$work/uefi.disk"
run_guest uefi q35,smm=on grub -global driver=cfi.pflash01,property=secure,value=on \
    -drive if=pflash,format=raw,unit=0,file="$ovmf_code",readonly=on \
    -drive if=pflash,format=raw,unit=1,file="$work/uefi.vars" \
    -drive if=none,id=stick,file="$work/uefi.stick",format=raw \
    -device ide-hd,bus=ide.0,drive=stick,bootindex=0 \
    -device piix3-ide,id=pata -drive if=none,id=disk,file="$work/uefi.disk",format=raw \
    -device ide-hd,bus=pata.1,drive=disk
check_stick uefi "$work/uefi.stick" "UEFI, Secure Boot on" integrity

# --- a write-protected stick on USB: the window comes, files stay in memory, the stick as it was
cp "$iso" "$work/locked.stick"
truncate -s 16M "$work/locked.disk"
run_guest locked pc none \
    -drive if=none,id=stick,file="$work/locked.stick",format=raw,readonly=on \
    -device usb-storage,bus=xhci.0,drive=stick,bootindex=0 \
    -drive file="$work/locked.disk",if=ide,index=2,format=raw
cmp -s "$iso" "$work/locked.stick" || fail "locked: the write-protected stick changed"
# The boot log reaches the serial port too, as the stick cannot take it.
serial_log=$(tr -d '\r' <"$work/locked.console" | sed -n 's/^.*scandeck-live: //p')
printf '%s\n' "$serial_log" >"$shots/locked-serial.log"
grep -q '; files: /home/technician/ScanDeck$' <<<"$serial_log" ||
    fail "locked: the files are not kept in memory: $serial_log"
check_locked locked "the serial console" "$serial_log"
note "locked: the window on a write-protected stick, files in memory"

while read -r name seconds; do
    note "boot to the main window, $name: $seconds s"
done <"$work/boot-times"
note "all cases passed in $((SECONDS - started)) s"
