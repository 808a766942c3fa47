#!/usr/bin/env bash
# Boots ScanDeck Live in QEMU as a technician would on a bench PC, and checks what the stick
# keeps afterwards. Each boot takes a fresh copy of an image as the stick, with an emulated disk
# on an IDE channel and 256 MiB of memory, the least that the README promises:
#  bios (64-bit image): a `pc` machine (PIIX) under SeaBIOS, the stick on USB (xHCI), the disk
#    as secondary master of the PIIX IDE function. The PC's clock keeps local time of the stick's
#    time zone (QEMU's -rtc base=localtime under that TZ), as Windows keeps it: the record must
#    carry that zone's time and offset. An AC97 sound card plays into a WAV file, which must
#    hold the sound of the first poll's state.
#  uefi (64-bit image): a `q35` machine under OVMF with Secure Boot on (Debian's secure-boot
#    firmware and a copy of its variables with Microsoft's keys enrolled), the stick on the AHCI
#    controller, the disk on an added PIIX3 IDE function; the kernel must be locked down.
#  two (64-bit image): the `pc` machine with a disk on each channel of the PIIX and a 1280 x 800
#    screen: the session opens a window for each, side by side; monitoring is switched on in
#    both, and each record on the stick must hold Status 50 polls of its own channel.
#  pentium3-sse (32-bit image): a Pentium III, which lacks the SSE2 that Qt 6 needs: the console
#    says so, and Enter powers the PC off.
#  pentium3 (32-bit image): the `pc` machine with a Pentium M (a Pentium III with SSE2), legacy
#    BIOS, the stick on USB,
#    the PC's clock in UTC and the zone Asia/Kolkata, two keyboard layouts. It has no sound card:
#    the image then plays its sounds on the PC speaker (snd-pcsp), which QEMU's speaker, made for
#    the timer's square waves, does not render, so only the log's line about it is checked.
#  cd (32-bit image): the same PC started with the default entry from the image as a CD on the
#    primary IDE channel, with the memory its copy into memory needs, and a second USB stick
#    (a FAT partition labelled SCANDECK) for the files: the record polled from the secondary
#    channel shows that the IDE controller was freed after the copy.
#  cd-small: that CD in 256 MiB: the console says how much memory a CD start needs, and Enter
#    powers the PC off.
# In each the test waits for the editor's main window on the screen (QEMU monitor's screendump,
# kept as PNG), clicks "On/Off" through the emulated tablet as a technician would, lets it poll,
# clicks Exit, after which the session shows its question (kept as PNG too), and presses the
# power button. Clicks, not a test-only boot option or hook: the image under test is the one
# shipped, and the form's fixed layout tells where the controls are. The stick's FAT partition
# must then hold the record of that run, with Status 50 read by the image's port helper from the
# emulated disk, and this boot's lines in scandeck-live.log: the IDE drivers kept off, the
# channel free, no listening socket, no network interface up, the kernel settings that keep the
# keyboard and users from the kernel (SysRq, tracing, user namespaces), no cron, the files'
# partition mounted noexec; and nothing else. Besides:
#  - the bios boot has a network card on which nothing may be sent, and tries the boot menu
#    first: keys that would edit it change nothing; the uefi boot tries GRUB's: editing an entry
#    asks for the superuser;
#  - locked (64-bit image): the bios PC with the stick write-protected, on a 1920 x 1080 screen:
#    the window comes all the same, enlarged 2x, the files stay in memory, the boot log comes on
#    the serial port; the closing box's "Practise on the simulated drive" brings the window back.
# The image is never booted or entered on this machine itself: only QEMU runs it.
#
#   usage: scripts/live-image-test.sh ISO...   (the 64-bit and/or the 32-bit image, told apart
#                                              by their kernels; screenshots in build/live/test,
#                                              SCANDECK_LIVE_SHOTS to change it)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/common.sh
source scripts/lib/common.sh
# shellcheck source=lib/qemu.sh
source scripts/lib/qemu.sh
note() { echo "live-image-test: $*"; }

[[ $# -ge 1 ]] || fail "usage: $0 ISO..."
isos=()
for given in "$@"; do
    [[ -f "$given" ]] || fail "no image $given"
    isos+=("$(realpath "$given")")
done
shots_dir=${SCANDECK_LIVE_SHOTS:-build/live/test}
shots=$(mkdir -p "$shots_dir" && cd "$shots_dir" && pwd)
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

# The rule by which the session places and enlarges its editors (editors.sh): screen, number of
# editors -> columns, rows and the whole factor the 592 x 391 window is enlarged by; then where a
# lone enlarged window is asked to go, in its enlarged pixels.
check_editor_layout() {
    local editors=packaging/live/config/includes.chroot_after_packages/usr/lib/scandeck-live/editors.sh
    local screen count expected got
    while read -r screen count expected; do
        got=$(sh "$editors" layout "${screen%x*}" "${screen#*x}" "$count")
        [[ "$got" == "${expected//,/ }" ]] ||
            fail "editors.sh: $count editors on $screen are laid out as \"$got\", not \"${expected//,/ }\""
    done <<'TABLE'
1024x768 1 0,1,1
1280x800 1 0,1,1
1479x978 1 0,1,1
1480x977 1 0,1,1
1480x978 1 0,1,2
1920x1080 1 0,1,2
3840x2160 1 0,1,4
1024x768 2 0,1,1
1280x800 2 2,1,1
1920x1080 2 2,1,1
2960x1440 2 2,1,2
1280x799 3 0,1,1
1024x768 3 0,1,1
1920x1080 4 2,2,1
2960x1954 4 2,2,1
2960x1955 4 2,2,2
1280x800 5 0,1,1
1920x1080 5 0,1,2
TABLE
    while read -r screen expected; do
        got=$(sh "$editors" centre "${screen%x*}" "${screen#*x}")
        [[ "$got" == "$expected" ]] || fail "editors.sh: a lone window on $screen is placed \"$got\""
    done <<'TABLE'
1024x768 - 1
1920x1080 +184+74 2
1921x1081 +184+74 2
TABLE
    note "editors.sh lays out and enlarges the editors by the screen"
}

# The lone main window on a WIDTH x HEIGHT screen is enlarged as editors.sh's rule says. (The
# window manager gives it the whole screen, the form at its top left.)
# usage: check_window_place NAME SIZE X Y SCALE
check_window_place() {
    local name=$1 expected
    expected=$(sh packaging/live/config/includes.chroot_after_packages/usr/lib/scandeck-live/editors.sh \
        centre "${2%x*}" "${2#*x}")
    [[ "$5" == "${expected##* }" ]] ||
        fail "$name: the main window on $2 is enlarged ${5}x, not ${expected##* }x"
    note "$name: the main window is enlarged ${5}x on the $2 screen, at $3,$4"
}

# The legacy BIOS menu (vesamenu's 640 x 480 screen), locked: Tab (edit the entry), then e
# (typed into an editor, were there one) and Esc (to the boot: prompt) leave the screen as it is.
# The first key stops the countdown, but a loaded host may show the screen before it has: the
# screens are compared without the countdown's line ("Automatic boot in N seconds", drawn in rows
# 314 to 323), so that an edit line or the boot: prompt still shows. Enter then boots the first
# entry. usage: try_isolinux_menu NAME QMP
try_isolinux_menu() {
    local name=$1 qmp=$2 waited=0 size
    while :; do
        size=$(guest "$qmp" screenshot "$work/$name-menu.png" 2>/dev/null | head -n 1) || size=""
        [[ "$size" != "640 480" ]] || break
        [[ $waited -lt 120 ]] || fail "$name: no boot menu on the screen after $((waited / 2)) s"
        sleep 0.5
        waited=$((waited + 1))
    done
    local key previous="" shot
    for key in tab e esc; do
        guest "$qmp" key "$key"
        sleep 1.5
        shot=$shots/$name-menu-after-$key.png
        guest "$qmp" screenshot "$shot" >/dev/null
        [[ -z "$previous" ]] || guest same "$previous" "$shot" 310 327 ||
            fail "$name: the boot menu changed on $key ($previous, $shot): it is not locked"
        previous=$shot
    done
    note "$name: boot menu locked: Tab, e and Esc change nothing"
    guest "$qmp" key ret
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
    guest "$qmp" key e
    sleep 3
    guest "$qmp" screenshot "$shots/$name-menu-after-e.png" >/dev/null
    local screen
    screen=$(tr -d '\r' <"$console" | sed 's/\x1b\[[0-9;]*[A-Za-z]//g')
    grep -q 'Enter username' <<<"$screen" ||
        fail "$name: e in the GRUB menu asked for no user name ($shots/$name-menu-after-e.png)"
    ! grep -qi 'emacs-like' <<<"$screen" || fail "$name: e in the GRUB menu opened the editor"
    # An empty user name and password are refused; GRUB then shows its menu again.
    guest "$qmp" key ret ret
    sleep 4
    # GRUB's "Press any key to continue" after the refusal takes the Enter above; then the menu
    # is back, without its timeout. Enter boots the first entry: it is pressed again while the
    # menu's highlighted first entry is still on the screen (its bar is light, the rest black).
    local tries=0
    sleep 3
    while [[ $(guest "$qmp" pixel 400 190) != "0 0 0" ]]; do
        [[ $tries -lt 6 ]] || fail "$name: Enter in the GRUB menu does not boot"
        guest "$qmp" key ret
        sleep 5
        tries=$((tries + 1))
    done
    note "$name: boot menu locked: e asks for the superuser"
}

# The closing box's middle button, "Practise on the simulated drive", brings the main window back
# (on the simulated drive); its Exit brings the box again.
# usage: practise_in_box NAME QMP SCREEN WINDOW_X WINDOW_Y EXIT_X EXIT_Y
practise_in_box() {
    local name=$1 qmp=$2 screen=$3 size button waited=0 seen window=""
    read -r size < <(head -n 1 <<<"$screen" | tr ' ' 'x')
    button=$(sed -n 's/^box //p' <<<"$screen")
    [[ -n "$button" ]] || fail "$name: no closing box with buttons on the screen ($shots/$name-closed.png)"
    # shellcheck disable=SC2086 # X and Y
    guest "$qmp" click $button "${size%x*}" "${size#*x}"
    while [[ -z "$window" ]]; do
        [[ $waited -lt 60 ]] || fail "$name: Practise brought no main window ($shots/$name-practice.png)"
        sleep 4
        waited=$((waited + 4))
        seen=$(guest "$qmp" screenshot "$shots/$name-practice.png")
        window=$(sed -n 's/^window //p' <<<"$seen")
    done
    note "$name: Practise on the simulated drive: the main window after $waited s"
    guest "$qmp" click $(($4 + $6)) $(($5 + $7)) "${size%x*}" "${size#*x}"
    sleep 8
    seen=$(guest "$qmp" screenshot "$shots/$name-closed-again.png")
    grep -q '^box ' <<<"$seen" || fail "$name: no closing box after the practice ($shots/$name-closed-again.png)"
}

# Waits for the main window, switches monitoring on, lets the helper poll, powers off.
# usage: run_guest NAME MACHINE QEMU_ARGUMENT...   (QEMU and its CPUs in qemu, the memory in MiB
# in memory, the boot menu to try first in menu: isolinux, grub or none)
run_guest() {
    local name=$1 machine=(-machine "$2")
    shift 2
    local qmp=$work/$name.qmp
    local booted=$SECONDS
    run_started=$(date +%s)
    qemu_start "$work/$name" "${qemu[@]}" -m "$memory" "${machine[@]}" \
        -device qemu-xhci,id=xhci -device usb-tablet,bus=xhci.0 -vga std "$@" \
        -nic none -display none -serial file:"$work/$name.console" \
        -qmp unix:"$qmp",server=on,wait=off -no-reboot
    local waited=0
    until [[ -S "$qmp" ]]; do
        [[ $waited -lt 60 ]] || fail "$name: QEMU made no monitor socket"
        sleep 0.5
        waited=$((waited + 1))
    done
    case ${menu:-none} in
    isolinux) try_isolinux_menu "$name" "$qmp" ;;
    grub) try_grub_menu "$name" "$qmp" ;;
    esac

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

    # "Play sound when state is change", then "On/Off" in the Monitoring group, where the form
    # puts them. The first poll of the disk (Status 50) plays EndSelf.wav.
    local size x y scale sound_x sound_y on_off_x on_off_y exit_x exit_y
    read -r size < <(head -n 1 <<<"$seen" | tr ' ' 'x')
    read -r x y scale <<<"$window"
    check_window_place "$name" "$size" "$x" "$y" "$scale"
    read -r sound_x sound_y < <(guest centre EnSnd)
    read -r on_off_x on_off_y < <(guest centre MonOnOff)
    read -r exit_x exit_y < <(guest centre ExitBut)
    sound_x=$((sound_x * scale)) sound_y=$((sound_y * scale))
    on_off_x=$((on_off_x * scale)) on_off_y=$((on_off_y * scale))
    exit_x=$((exit_x * scale)) exit_y=$((exit_y * scale))
    guest "$qmp" click $((x + sound_x)) $((y + sound_y)) "${size%x*}" "${size#*x}"
    sleep 1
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
    [[ -z "${practise:-}" ]] || practise_in_box "$name" "$qmp" "$closed" "$x" "$y" "$exit_x" "$exit_y"
    guest "$qmp" powerdown
    waited=0
    while kill -0 "$qemu_pid" 2>/dev/null; do
        [[ $waited -lt 180 ]] || { show_console "$work/$name" 40; fail "$name: the guest did not power off"; }
        sleep 2
        waited=$((waited + 2))
    done
    qemu_wait 2>/dev/null || true
}

# Two drives, one on each channel: the session opens a window for each, side by side. Waits for
# both, switches monitoring on in each, keeps a screenshot of both at work, closes both and
# powers off. usage: run_two_windows NAME MACHINE QEMU_ARGUMENT...
run_two_windows() {
    local name=$1 machine=(-machine "$2")
    shift 2
    local qmp=$work/$name.qmp booted=$SECONDS
    qemu_start "$work/$name" "${qemu[@]}" -m "$memory" "${machine[@]}" \
        -device qemu-xhci,id=xhci -device usb-tablet,bus=xhci.0 -vga std "$@" \
        -nic none -display none -serial file:"$work/$name.console" \
        -qmp unix:"$qmp",server=on,wait=off -no-reboot
    local shot=$shots/$name-windows.png corners="" seen=""
    while [[ $((SECONDS - booted)) -lt 600 ]]; do
        sleep 4
        kill -0 "$qemu_pid" 2>/dev/null || { show_console "$work/$name" 40; fail "$name: QEMU ended early"; }
        [[ -S "$qmp" ]] || continue
        seen=$(guest "$qmp" screenshot "$shot" 2>/dev/null) || continue
        corners=$(sed -n 's/^several-windows //p' <<<"$seen")
        [[ -n "$corners" ]] && break
    done
    [[ -n "$corners" ]] || { show_console "$work/$name" 40; fail "$name: no two windows side by side (last screen: $shot)"; }
    note "$name: two windows at ${corners// /,} after $((SECONDS - booted)) s; screenshot $shot"
    local size x y on_off_x on_off_y exit_x exit_y
    read -r size < <(head -n 1 <<<"$seen" | tr ' ' 'x')
    read -r on_off_x on_off_y < <(guest centre MonOnOff)
    read -r exit_x exit_y < <(guest centre ExitBut)
    local -a at
    read -r -a at <<<"$corners"
    for x in "${at[0]}" "${at[2]}"; do
        y=${at[1]}
        guest "$qmp" click $((x + on_off_x)) $((y + on_off_y)) "${size%x*}" "${size#*x}"
        sleep 1
    done
    sleep 12
    guest "$qmp" screenshot "$shots/$name-monitoring.png" >/dev/null
    for x in "${at[0]}" "${at[2]}"; do
        guest "$qmp" click $((x + exit_x)) $((at[1] + exit_y)) "${size%x*}" "${size#*x}"
        sleep 2
    done
    sleep 6
    ! grep -q '^window' <<<"$(guest "$qmp" screenshot "$shots/$name-closed.png")" ||
        fail "$name: a window is still there after Exit in both ($shots/$name-closed.png)"
    guest "$qmp" powerdown
    local waited=0
    while kill -0 "$qemu_pid" 2>/dev/null; do
        [[ $waited -lt 180 ]] || { show_console "$work/$name" 40; fail "$name: the guest did not power off"; }
        sleep 2
        waited=$((waited + 2))
    done
    qemu_wait 2>/dev/null || true
}

# Each of the two windows keeps a record of its own channel, named by the channel, with Status 50
# polls of its own drive. usage: check_two_records NAME STICK
check_two_records() {
    local name=$1 image records slug header record polls ready
    image="$2@@$(fat_offset "$2")"
    records=$(mdir -i "$image" -/ -b ::records | sed 's|^::/||' | sort)
    [[ $(wc -l <<<"$records") -eq 2 ]] || fail "$name: not two records on the stick: $records"
    for slug_header in "0000-00-01.1-0:channel 0000:00:01.1/0" "default-0x170:channel 0x170"; do
        slug=${slug_header%%:*}
        header=${slug_header#*:}
        record=$(grep -- "_$slug.txt\$" <<<"$records") || fail "$name: no record named for $slug: $records"
        record=$(mtype -i "$image" "::$record")
        printf '%s\n' "$record" >"$shots/$name-$slug-record.txt"
        grep -q "^# ScanDeck record: $header, interval 1000 ms" <<<"$record" ||
            fail "$name: the record of $slug does not name its channel: $(head -n 1 <<<"$record")"
        polls=$(grep -cv '^#' <<<"$record" || true)
        ready=$(awk '!/^#/ && $2 == "50"' <<<"$record" | wc -l)
        [[ $polls -ge 3 && $ready -eq $polls ]] ||
            fail "$name: $ready of $polls polls of $slug read Status 50"
        note "$name: the record of $slug holds $polls polls of its own channel, all Status 50"
    done
}

# Checks that the guest's sound output, kept by QEMU as a WAV file, holds a sound and not only
# silence. usage: check_sound NAME WAV HOW
check_sound() {
    local peak
    peak=$(python3 -c '
import sys, array
data = open(sys.argv[1], "rb").read()[44:]
samples = array.array("h", data[: len(data) // 2 * 2])
print(max((abs(v) for v in samples), default=0))' "$2") || fail "$1: cannot read $2"
    [[ $peak -ge 1000 ]] || fail "$1: no sound on $3 after the state change (peak $peak)"
    note "$1: the state change sounded on $3 (peak $peak of 32767)"
}

# Writes the settings file of a stick. usage: set_settings STICK LINE...
set_settings() {
    printf '%s\r\n' "${@:2}" >"$work/SETTINGS.TXT"
    mcopy -o -i "$1@@$(fat_offset "$1")" "$work/SETTINGS.TXT" ::SETTINGS.TXT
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

# Checks what the stick of boot NAME holds.
# usage: check_stick NAME STICK FIRMWARE LOCKDOWN ZONE [STATUS]
# LOCKDOWN is the kernel's lockdown mode that must be in force (none, integrity ...); ZONE the
# time zone whose time and offset the polls must carry; STATUS the Status every poll reads (50).
check_stick() {
    check_files "$1" "$2@@$(fat_offset "$2")" "${@:3}"
}

# The same for a FAT file system as mtools names it (FILE@@OFFSET): a second stick holds no
# README.TXT or SETTINGS.TXT of the image.
check_files() {
    local name=$1 image=$2 firmware=$3 lockdown=$4 zone=$5 status=${6:-50}
    local files records record log own=(README.TXT SETTINGS.TXT)
    [[ $image == *@@1M ]] && own=()
    files=$(mdir -i "$image" -/ -b :: | sed 's|^::/||' | sort)
    records=$(grep '^records/.' <<<"$files" || true)
    local expected
    expected=$(printf '%s\n' "${own[@]}" records/ "$records" scandeck-live.log | sort)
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
    ready=$(awk -v status="$status" '!/^#/ && $2 == status' <<<"$record" | wc -l)
    [[ $polls -ge 3 && $ready -eq $polls ]] ||
        fail "$name: $ready of $polls polls read Status $status: $(tail -n 3 <<<"$record")"
    note "$name: the record on the stick has $polls polls, all with Status $status"

    # The first poll's time: the true time of this run (within the boot's span) in the zone's
    # offset. A PC's clock read as UTC when it keeps local time, or the wrong zone, is hours off.
    local first offset polled
    first=$(awk '!/^#/ { print $1; exit }' <<<"$record")
    offset=$(TZ=$zone date +%:z)
    [[ $first == *"$offset" ]] || fail "$name: the poll's time $first has not the offset $offset of $zone"
    polled=$(date -d "$first" +%s) || fail "$name: the poll's time $first is no time"
    [[ $polled -ge $((run_started - 60)) && $polled -le $(($(date +%s) + 60)) ]] ||
        fail "$name: the poll's time $first is not the time of this run ($(TZ=$zone date -d "@$run_started" -Iseconds) on)"
    note "$name: the polls carry the time of $zone: $first"

    local check
    for check in "firmware: $firmware;" "lockdown: .*\[$lockdown\]" "IDE drivers: kept off\$" \
        "settings: time zone $zone, " \
        "listening network sockets: 0\$" "/1 0x170 0x376 free\$"; do
        grep -q -- "$check" <<<"$log" || fail "$name: scandeck-live.log has no \"$check\": $log"
    done
    check_locked "$name" scandeck-live.log "$log"
    local option
    for option in noexec nosuid nodev; do
        grep -qE "^files mount: (vfat|exfat|ntfs3) .*\b$option\b" <<<"$log" ||
            fail "$name: the files' partition is not mounted $option: $(grep '^files mount' <<<"$log")"
    done
    note "$name: scandeck-live.log: $firmware, lockdown $lockdown, IDE drivers off, channel free, kiosk closed"
}

# The boot menus, as both loaders read them (the 32-bit image has no UEFI one): the first entry,
# and those of the time zone and keyboard lists, keep the IDE drivers off (those of the chips the
# helper knows among them, the AHCI driver not), the second loads them; no menu waits for ever.
check_menus() {
    local iso=$1 menus=(isolinux)
    xorriso -osirrox on -indev "$iso" -extract /isolinux/isolinux.cfg "$work/isolinux.cfg" \
        >/dev/null 2>&1 || fail "cannot read the boot menu of $iso"
    if [[ $(image_arch "$iso") == amd64 ]]; then
        menus+=(grub)
        xorriso -osirrox on -indev "$iso" -extract /boot/grub/grub.cfg "$work/grub.cfg" \
            >/dev/null 2>&1 || fail "cannot read the UEFI boot menu of $iso"
    fi
    local menu lines line driver blocked free
    # Locked: no editing, no prompt; GRUB's entries boot without the superuser, who has a password.
    for line in 'allowoptions 0' 'noescape 1'; do
        grep -qx "$line" "$work/isolinux.cfg" || fail "isolinux: the menu has no \"$line\""
    done
    if [[ -f "$work/grub.cfg" ]]; then
        for line in '^set superusers=' '^password_pbkdf2 '; do
            grep -q "$line" "$work/grub.cfg" || fail "grub: the menu has no superuser with a password"
        done
        ! grep -E '^\s*(menuentry|submenu) ' "$work/grub.cfg" | grep -qv -- '--unrestricted' ||
            fail "grub: an entry boots only for the superuser"
        ! grep -q 'fwsetup' "$work/grub.cfg" || fail "grub: the menu opens the firmware's settings"
    fi
    for menu in "${menus[@]}"; do
        if [[ $menu == isolinux ]]; then
            lines=$(grep -E '^\s*append ' "$work/isolinux.cfg")
            grep -qE '^timeout [1-9]' "$work/isolinux.cfg" || fail "isolinux: the menu has no timeout"
        else
            lines=$(grep -E '^\s*linux ' "$work/grub.cfg")
            grep -qE '^set timeout=[1-9]' "$work/grub.cfg" || fail "grub: the menu has no timeout"
        fi
        free=$(grep -vc 'modprobe\.blacklist' <<<"$lines" || true)
        [[ $free -eq 1 ]] || fail "$menu: not one entry with the IDE drivers but $free: $lines"
        [[ $(sed -n 2p <<<"$lines") != *modprobe.blacklist* ]] ||
            fail "$menu: the second entry keeps IDE drivers off"
        for setting in timezone=Europe/Berlin keyboard=us,ru; do
            grep -q "scandeck\.$setting\( \|\$\)" <<<"$lines" || fail "$menu: no entry sets $setting"
        done
        while read -r line; do
            [[ $line == *modprobe.blacklist* ]] || continue
            blocked=$(tr ' ' '\n' <<<"$line" | sed -n 's/^modprobe\.blacklist=//p' | tr ',' '\n')
            for driver in ata_piix ata_generic pata_via pata_amd pata_jmicron pata_it821x pata_sil680 \
                pata_pdc2027x pata_pdc202xx_old pata_marvell pata_legacy sata_sil sata_via; do
                grep -qx "$driver" <<<"$blocked" || fail "$menu: an entry does not keep $driver off: $line"
            done
            ! grep -qx ahci <<<"$blocked" || fail "$menu: an entry keeps ahci off: $line"
        done <<<"$lines"
    done
    # vesamenu shows 80 columns less both margins (10 each unless set) and 6 of the box's own
    # of a label; the rest is cut off.
    local margin room label
    margin=$(sed -n 's/^menu margin \([0-9]*\)$/\1/p' "$work/isolinux.cfg")
    room=$((80 - 2 * ${margin:-10} - 6))
    while read -r label; do
        [[ ${#label} -le $room ]] || fail "isolinux: the label \"$label\" is cut off after $room characters"
    done < <(sed -n 's/^\s*menu \(label\|title\) //p' "$work/isolinux.cfg")
    note "boot menus of ${iso##*/}: $(wc -l <<<"$lines") entries, all but the second keep $(wc -l <<<"$blocked") drivers off"
}

# amd64 or i386, from the image's kernel (Debian's 686 kernel for 32-bit PCs).
image_arch() {
    if xorriso -indev "$1" -find /live -name 'vmlinuz-*-686*' 2>/dev/null | grep -q vmlinuz; then
        echo i386
    else
        echo amd64
    fi
}

test_amd64() {
    local iso=$1
    qemu=(qemu-system-x86_64 -accel tcg -smp 4) memory=256

    # --- legacy BIOS, the stick on USB, the PC's clock in local time as Windows keeps it
    cp "$iso" "$work/bios.stick"
    set_settings "$work/bios.stick" "; the bench in Berlin" "timezone = Europe/Berlin" "clock=local"
    truncate -s 16M "$work/bios.disk"
    # A network card on QEMU's user network with restrict=on, so that nothing the guest might
    # send leaves QEMU; filter-dump keeps every frame. None may be sent.
    TZ=Europe/Berlin menu=isolinux run_guest bios pc -rtc base=localtime \
        -audiodev wav,id=sound,path="$work/bios.wav" -device AC97,audiodev=sound \
        -drive if=none,id=stick,file="$work/bios.stick",format=raw \
        -device usb-storage,bus=xhci.0,drive=stick,bootindex=0 \
        -drive file="$work/bios.disk",if=ide,index=2,format=raw \
        -netdev user,id=n0,restrict=on -device e1000,netdev=n0 \
        -object filter-dump,id=f0,netdev=n0,file="$work/bios.pcap"
    check_stick bios "$work/bios.stick" "BIOS" none Europe/Berlin
    check_sound bios "$work/bios.wav" "the AC97 sound card"
    # A pcap file is a 24-byte header, then the frames.
    [[ -f "$work/bios.pcap" ]] || fail "bios: QEMU kept no capture of the network card"
    local sent
    sent=$(($(stat -c %s "$work/bios.pcap") - 24))
    if [[ $sent -ne 0 ]]; then
        cp "$work/bios.pcap" "$shots/bios.pcap"
        fail "bios: the image sent $sent bytes of frames on the network ($shots/bios.pcap)"
    fi
    grep -qE '^network interfaces: [a-z]' "$shots/bios-scandeck-live.log" ||
        fail "bios: the image saw no network card"
    note "bios: a network card, nothing sent on it"

    # --- UEFI with Secure Boot, the stick on AHCI, the image's own settings (UTC). In 256 MiB
    # Debian's GRUB under OVMF "cannot allocate kernel buffer"; UEFI PCs have far more.
    cp "$iso" "$work/uefi.stick"
    cp "$ovmf_vars" "$work/uefi.vars"
    truncate -s 16M "$work/uefi.disk"
    memory=512 menu=grub run_guest uefi q35,smm=on -global driver=cfi.pflash01,property=secure,value=on \
        -drive if=pflash,format=raw,unit=0,file="$ovmf_code",readonly=on \
        -drive if=pflash,format=raw,unit=1,file="$work/uefi.vars" \
        -drive if=none,id=stick,file="$work/uefi.stick",format=raw \
        -device ide-hd,bus=ide.0,drive=stick,bootindex=0 \
        -device piix3-ide,id=pata -drive if=none,id=disk,file="$work/uefi.disk",format=raw \
        -device ide-hd,bus=pata.1,drive=disk
    check_stick uefi "$work/uefi.stick" "UEFI, Secure Boot on" integrity UTC

    # --- a write-protected stick on USB: the window comes, files stay in memory, the stick as
    # it was; the boot log comes on the serial port, as the stick cannot take it. A large screen,
    # where the window and the practice's are enlarged 2x.
    cp "$iso" "$work/locked.stick"
    truncate -s 16M "$work/locked.disk"
    practise=yes run_guest locked pc -global VGA.xres=1920 -global VGA.yres=1080 \
        -drive if=none,id=stick,file="$work/locked.stick",format=raw,readonly=on \
        -device usb-storage,bus=xhci.0,drive=stick,bootindex=0 \
        -drive file="$work/locked.disk",if=ide,index=2,format=raw
    cmp -s "$iso" "$work/locked.stick" || fail "locked: the write-protected stick changed"
    local serial_log
    serial_log=$(tr -d '\r' <"$work/locked.console" | sed -n 's/^.*scandeck-live: //p')
    printf '%s\n' "$serial_log" >"$shots/locked-serial.log"
    grep -q '; files: /home/technician/ScanDeck$' <<<"$serial_log" ||
        fail "locked: the files are not kept in memory: $serial_log"
    check_locked locked "the serial console" "$serial_log"
    note "locked: the window on a write-protected stick, files in memory"

    # --- a disk on each channel of the PIIX, a 1280 x 800 screen: two windows side by side
    cp "$iso" "$work/two.stick"
    truncate -s 16M "$work/two-primary.disk" "$work/two-secondary.disk"
    run_two_windows two pc -global VGA.xres=1280 -global VGA.yres=800 \
        -drive if=none,id=stick,file="$work/two.stick",format=raw \
        -device usb-storage,bus=xhci.0,drive=stick,bootindex=0 \
        -drive file="$work/two-primary.disk",if=ide,index=0,format=raw \
        -drive file="$work/two-secondary.disk",if=ide,index=2,format=raw
    check_two_records two "$work/two.stick"
}

# Starts a guest that must stop at boot with MESSAGE on its console and power off on Enter.
# usage: expect_stop NAME MESSAGE MACHINE QEMU_ARGUMENT...
expect_stop() {
    local name=$1 message=$2 machine=(-machine "$3")
    shift 3
    local qmp=$work/$name.qmp booted=$SECONDS
    qemu_start "$work/$name" "${qemu[@]}" -m "$memory" "${machine[@]}" -vga std "$@" -nic none \
        -display none -serial file:"$work/$name.console" -qmp unix:"$qmp",server=on,wait=off \
        -no-reboot
    until grep -q -- "$message" "$work/$name.console" 2>/dev/null; do
        kill -0 "$qemu_pid" 2>/dev/null || { show_console "$work/$name" 40; fail "$name: QEMU ended early"; }
        [[ $((SECONDS - booted)) -lt 300 ]] || { show_console "$work/$name" 40; fail "$name: no \"$message\""; }
        sleep 3
    done
    guest "$qmp" screenshot "$shots/$name-stop.png" >/dev/null
    note "$name: the console says \"$message\" after $((SECONDS - booted)) s"
    grep -q 'Press Enter to power off' "$work/$name.console" || fail "$name: no way to power off"
    sleep 2
    guest "$qmp" key ret
    local waited=0
    while kill -0 "$qemu_pid" 2>/dev/null; do
        [[ $waited -lt 60 ]] || { show_console "$work/$name" 40; fail "$name: Enter did not power off"; }
        sleep 2
        waited=$((waited + 2))
    done
    qemu_wait 2>/dev/null || true
    ! grep -qiE 'BusyBox|\(initramfs\)' "$work/$name.console" || fail "$name: a shell was started"
}

test_i386() {
    local iso=$1
    # A Pentium III has no SSE2, which Debian's Qt 6 needs: the image says so and powers off.
    # The editor runs on its successor, the Pentium M: the same core with SSE2.
    qemu=(qemu-system-i386 -accel tcg -cpu pentium3 -smp 1) memory=256
    cp "$iso" "$work/pentium3-sse.stick"
    expect_stop pentium3-sse "processor has no SSE2" pc \
        -device qemu-xhci,id=xhci -drive if=none,id=stick,file="$work/pentium3-sse.stick",format=raw \
        -device usb-storage,bus=xhci.0,drive=stick,bootindex=0
    local pentium_m=pentium3,+sse2
    qemu=(qemu-system-i386 -accel tcg -cpu "$pentium_m" -smp 1)

    # --- a Pentium M under legacy BIOS, the stick on USB, the PC's clock in UTC
    cp "$iso" "$work/pentium3.stick"
    set_settings "$work/pentium3.stick" "timezone=Asia/Kolkata" "clock=UTC" "keyboard=us,ru" \
        "layout=de"
    truncate -s 16M "$work/pentium3.disk"
    run_guest pentium3 pc -rtc base=utc \
        -drive if=none,id=stick,file="$work/pentium3.stick",format=raw \
        -device usb-storage,bus=xhci.0,drive=stick,bootindex=0 \
        -drive file="$work/pentium3.disk",if=ide,index=2,format=raw
    check_stick pentium3 "$work/pentium3.stick" "BIOS" none Asia/Kolkata
    local line
    for line in "keyboard us,ru, alt+shift switches\$" "SETTINGS.TXT line 4: no setting \"layout\"" \
        "sound: PC-Speaker - pcsp, through the sound server\$"; do
        grep -q -- "$line" "$shots/pentium3-scandeck-live.log" ||
            fail "pentium3: scandeck-live.log has no \"$line\""
    done

    # --- the same PC started from the image as a CD on the primary IDE channel, the files on a
    # second USB stick; the first start has too little memory for the copy
    local squashfs_mib cd_mib
    squashfs_mib=$(xorriso -indev "$iso" -find /live/filesystem.squashfs -exec lsdl 2>/dev/null |
        awk '{ print int($5 / 1048576) }')
    cd_mib=$((squashfs_mib + 192))
    memory=256 expect_stop cd-small "needs $cd_mib MiB of memory" pc \
        -drive file="$iso",if=ide,index=0,media=cdrom,format=raw -boot d
    # The second stick as sticks come: an MBR with one FAT partition, from 1 MiB on.
    mkfs.vfat -C -n SCANDECK "$work/cd.part" $((32 * 1024)) >/dev/null
    truncate -s 34M "$work/cd.files"
    python3 -c '
import struct, sys
with open(sys.argv[1], "r+b") as disk:
    disk.seek(446)
    disk.write(struct.pack("<B3sB3sII", 0, b"\0\0\0", 0x0C, b"\0\0\0", 2048, 32 * 2048))
    disk.seek(510)
    disk.write(b"\x55\xaa")' "$work/cd.files"
    dd if="$work/cd.part" of="$work/cd.files" bs=1M seek=1 conv=notrunc status=none
    truncate -s 16M "$work/cd.disk"
    memory=$cd_mib run_guest cd pc -boot d \
        -drive file="$iso",if=ide,index=0,media=cdrom,format=raw \
        -drive if=none,id=files,file="$work/cd.files",format=raw \
        -device usb-storage,bus=xhci.0,drive=files \
        -drive file="$work/cd.disk",if=ide,index=2,format=raw
    # The IDE driver that found the CD reset both channels' drives once before it was unloaded:
    # the disk then answers Status 40 (ready, its seek-complete bit cleared by the reset).
    check_files cd "$work/cd.files@@1M" "BIOS" none UTC 40
    grep -q "copied into memory, the IDE drivers unloaded" "$shots/cd-scandeck-live.log" ||
        fail "cd: scandeck-live.log does not tell the copy into memory"
    note "cd: $cd_mib MiB are enough to start from a CD on IDE"
}

check_editor_layout
for iso in "${isos[@]}"; do
    check_menus "$iso"
    "test_$(image_arch "$iso")" "$iso"
done

while read -r name seconds; do
    note "boot to the main window, $name: $seconds s"
done <"$work/boot-times"
note "all cases passed in $((SECONDS - started)) s"
