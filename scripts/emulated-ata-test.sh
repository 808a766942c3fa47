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

fail() {
    echo "emulated-ata-test: FAIL: $*" >&2
    exit 1
}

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
qemu_pid=""
cleanup() {
    if [[ -n "$qemu_pid" ]] && kill -0 "$qemu_pid" 2>/dev/null; then
        kill "$qemu_pid" 2>/dev/null || true
        wait "$qemu_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
started=$SECONDS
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

# --- the initramfs: busybox, our programs with their shared libraries, four modules
root="$work/root"
mkdir -p "$root"/{bin,dev,proc,sys,tmp,opt,modules}
cp /bin/busybox "$root/bin/busybox"
for program in "$helper" "$probe" "$nofile"; do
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

cat >"$root/bin/load-ata-piix" <<'GUEST'
#!/bin/busybox sh
# Loads ata_piix (and what it needs, where not loaded yet) and waits until it drives the PIIX
# IDE function.
for module in scsi_common scsi_mod libata ata_piix; do
    [ -d "/sys/module/$module" ] && continue
    insmod "/modules/$module.ko" || { echo "insmod $module failed"; exit 1; }
done
for i in 1 2 3 4 5 6 7 8 9 10; do
    [ -e /sys/bus/pci/devices/0000:00:01.1/driver ] && exit 0
    sleep 1
done
echo "ata_piix did not bind to 0000:00:01.1"
exit 1
GUEST
chmod +x "$root/bin/load-ata-piix"

cat >"$root/bin/free-ata-piix" <<'GUEST'
#!/bin/busybox sh
# Unloads ata_piix, if it is there, and waits until the PIIX IDE function has no driver.
if [ -d /sys/module/ata_piix ]; then
    rmmod ata_piix || { echo "rmmod ata_piix failed"; exit 1; }
fi
for i in 1 2 3 4 5 6 7 8 9 10; do
    [ -e /sys/bus/pci/devices/0000:00:01.1/driver ] || exit 0
    sleep 1
done
echo "0000:00:01.1 still has a driver"
exit 1
GUEST
chmod +x "$root/bin/free-ata-piix"

cat >"$root/init" <<'GUEST'
#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t securityfs securityfs /sys/kernel/security
boot=$(sed -n 's/.*scandeck\.boot=\([a-z0-9]*\).*/\1/p' /proc/cmdline)
stopped_rounds=$(sed -n 's/.*scandeck\.rounds=\([0-9]*\).*/\1/p' /proc/cmdline)
stopped_seconds=$(sed -n 's/.*scandeck\.stop=\([0-9]*\).*/\1/p' /proc/cmdline)
echo "SCANDECK-GUEST up: $boot"
for device in /sys/bus/pci/devices/*; do
    driver=$(readlink "$device/driver" 2>/dev/null)
    echo "pci $(basename "$device") class $(cat "$device/class") driver ${driver##*/}"
done

# The helper as installed: a copy with the package's file capabilities, on a tmpfs (which
# keeps them), that an ordinary user runs.
mount -t tmpfs tmpfs /opt
cp /bin/scandeck-ports /opt/scandeck-ports
chmod 0755 /opt/scandeck-ports
/bin/scandeck-portprobe grant /opt/scandeck-ports && echo "capped helper ready"
capped=/opt/scandeck-ports
probe=/bin/scandeck-portprobe
root_helper=/bin/scandeck-ports

case "$boot" in
main)
    echo "== channels free"
    $probe list list-free "0000:00:01.1/1 0x170 0x376 free" $root_helper
    $probe --as-user protocol $capped
    $probe reader $root_helper
    $probe --as-user poll channel0 ports $capped --channel 0000:00:01.1/0
    # No room for the signal of the timer that ends a helper held up past its check.
    $probe --as-user refused no-kill-timer "cannot create the timer" \
        /bin/scandeck-nofile --signals 0 $capped
    echo "== ata_piix comes while a helper serves"
    $probe --as-user recheck /bin/load-ata-piix $capped
    echo "== channels driven by ata_piix"
    $probe list list-driven "0000:00:01.1/1 0x170 0x376 driven ata_piix" $root_helper
    $probe --as-user refused driver "driven by kernel driver ata_piix" $capped
    $probe --as-user refused channel0-driven "driven by kernel driver ata_piix" \
        $capped --channel 0000:00:01.1/0
    for limit in 4 5 6 8; do
        $probe --as-user refused "nofile-$limit" "" /bin/scandeck-nofile $limit $capped
    done
    ;;
stopped)
    echo "== a helper stopped between its check and its read"
    echo "clock source: $(cat /sys/devices/system/clocksource/clocksource0/current_clocksource)"
    echo "cpus: $(grep -c ^processor /proc/cpuinfo)"
    $probe --as-user stopped "$stopped_rounds" "$stopped_seconds" /bin/load-ata-piix \
        /bin/free-ata-piix $capped
    ;;
editor)
    echo "== the editor, the helper and the kernel"
    cp /bin/scandeck-editor-run /bin/DEDIrazud.ini /opt/
    home=/tmp/tech
    mkdir -p $home/runtime
    chown -R 1000:1000 $home
    chmod 0700 $home/runtime
    record=$home/run.txt
    log=$home/log.txt
    HOME=$home XDG_RUNTIME_DIR=$home/runtime QT_QPA_PLATFORM=offscreen \
        $probe --as-user exec /opt/scandeck-editor-run $log 300 --record $record \
        >/tmp/editor.out 2>&1 &
    editor=$!
    # A count of 0 even while there is no record yet.
    polls() { cat $record 2>/dev/null | grep -c '^[0-9]'; }
    waited=0
    while [ "$(polls)" -lt 3 ] && [ $waited -lt 200 ] && kill -0 $editor 2>/dev/null; do
        sleep 1
        waited=$((waited + 1))
    done
    echo "polls before ata_piix: $(polls), after ${waited} s"
    /bin/load-ata-piix
    wait $editor
    code=$?
    sed 's/^/record: /' $record
    sed 's/^/log: /' $log
    sed 's/^/editor: /' /tmp/editor.out
    echo "editor exit: $code"
    fifty=$(awk '!/^#/ && $2 == "50"' $record | wc -l)
    other=$(awk '!/^#/ && $2 != "50"' $record | wc -l)
    # The note names the driver, and no poll follows it.
    note=$(awk '/^# .*Port access is off: .*driven by kernel driver ata_piix/ { n = NR }
        !/^#/ && n { late = 1 } END { print (n && !late) ? "yes" : "no" }' $record)
    if [ "$code" = 0 ] && [ "$fifty" -ge 3 ] && [ "$other" = 0 ] && [ "$note" = yes ] &&
        grep -q 'Port access is off: .*driven by kernel driver ata_piix' $log; then
        echo "SCANDECK-VERDICT editor PASS"
    else
        echo "fault: $fifty polls with Status 50, $other others, note after them: $note"
        echo "SCANDECK-VERDICT editor FAIL"
    fi
    ;;
lockdown)
    echo "== kernel locked down"
    lockdown=$(cat /sys/kernel/security/lockdown)
    echo "lockdown: $lockdown"
    case "$lockdown" in
    *"[integrity]"*) echo "SCANDECK-VERDICT lockdown-on PASS" ;;
    *) echo "SCANDECK-VERDICT lockdown-on FAIL" ;;
    esac
    $probe --as-user poll lockdown resource $capped
    $probe poll lockdown-root resource $root_helper --channel 0000:00:01.1/1
    ;;
q35)
    echo "== an AHCI controller"
    list=$($root_helper --list </dev/null)
    code=$?
    echo "$list" | sed 's/^/list: /'
    echo "exit: $code"
    if [ "$code" = 0 ] &&
        echo "$list" | grep -q '^0000:00:1f\.2/[0-9] 0x[0-9a-f]* 0x[0-9a-f]* unsupported .*AHCI'; then
        echo "SCANDECK-VERDICT ahci PASS"
    else
        echo "SCANDECK-VERDICT ahci FAIL"
    fi
    ;;
esac
echo "SCANDECK-GUEST done"
poweroff -f
GUEST
chmod +x "$root/init"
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
    for library in $(ldd "$program" | awk '/=> \// { print $3 } /^\t\// { print $1 }'); do
        [[ -e "$root$library" ]] && continue
        mkdir -p "$editor_root$(dirname "$library")"
        cp -L "$library" "$editor_root$library"
    done
done
(cd "$editor_root" && find . | cpio -o -H newc --quiet) | gzip -1 >"$work/editor.gz"
cat "$work/initrd.gz" "$work/editor.gz" >"$work/initrd-editor.gz"
truncate -s 16M "$work/primary.img" "$work/secondary.img"

show_console() {
    echo "---- guest console ($1)"
    tr -d '\r' <"$work/$1.console" 2>/dev/null || true
    echo "---- qemu"
    cat "$work/$1.qemu" 2>/dev/null || true
    echo "----"
}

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
    timeout "$seconds" qemu-system-x86_64 -machine "$machine" -accel tcg -m "${guest_memory:-256}" \
        -smp "${guest_cpus:-1}" \
        -kernel "$vmlinuz" -initrd "$work/${guest_initrd:-initrd.gz}" \
        -append "console=ttyS0 panic=-1 loglevel=3 scandeck.boot=$name $append" \
        "${drives[@]}" \
        -nic none -display none -monitor none -serial file:"$console" -no-reboot \
        </dev/null >"$work/$name.qemu" 2>&1 &
    qemu_pid=$!
    local qemu_status=0
    wait "$qemu_pid" || qemu_status=$?
    qemu_pid=""
    if [[ $qemu_status -eq 124 ]]; then
        show_console "$name"
        fail "the $name guest did not finish within $seconds s"
    fi
    grep -q "SCANDECK-GUEST done" "$console" 2>/dev/null ||
        { show_console "$name"; fail "the $name guest did not run all cases (qemu exit $qemu_status)"; }
    local case_failed=0
    for verdict in $verdicts; do
        if grep -q "SCANDECK-VERDICT $verdict PASS" "$console"; then
            echo "emulated-ata-test: $name: $verdict PASS"
        else
            echo "emulated-ata-test: $name: $verdict FAIL"
            case_failed=1
        fi
    done
    if [[ $case_failed -ne 0 ]]; then
        show_console "$name"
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
