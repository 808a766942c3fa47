#!/bin/sh
# Appends this boot's facts to the log in the technician's files folder, so that a colleague can
# see what the bench PC offered: firmware, lockdown, whether the IDE drivers were kept off, and
# the channels the helper lists, and what keeps the kiosk closed (kernel settings, the mount of
# the files folder, the network). Run once a boot, when the session is up. The lines go to the
# serial port too, where they can be read without a screen. The log is written by the
# technician: root follows no link in the technician's folders.
set -eu

user=technician
medium=$(findmnt -n -o SOURCE /run/live/medium 2>/dev/null || true)
files=$(cat /run/scandeck-live/files 2>/dev/null || echo "/home/$user/ScanDeck")

if [ -d /sys/firmware/efi ]; then
    secure=$(od -An -tu1 -j4 -N1 \
        /sys/firmware/efi/efivars/SecureBoot-8be4df61-93ca-11d2-aa0d-00e098032b8c 2>/dev/null |
        tr -d ' ' || true)
    [ "$secure" = 1 ] && firmware="UEFI, Secure Boot on" || firmware="UEFI, Secure Boot off"
else
    firmware="BIOS"
fi
lockdown=$(cat /sys/kernel/security/lockdown 2>/dev/null || echo unknown)

blocked=$(tr ' ' '\n' </proc/cmdline | sed -n 's/^modprobe\.blacklist=//p' | tr ',' ' ')
if [ -n "$blocked" ]; then
    loaded=""
    for module in $blocked; do
        grep -q "^$module " /proc/modules && loaded="$loaded $module"
    done
    drivers="kept off${loaded:+, but loaded:$loaded}"
else
    drivers="loaded (boot menu entry with the IDE drivers)"
fi

# TCP sockets in state LISTEN (0A) and bound UDP sockets, of both address families.
listening=$(awk 'FNR > 1 && (FILENAME ~ /udp/ || $4 == "0A") { print FILENAME, $2 }' \
    /proc/net/tcp /proc/net/tcp6 /proc/net/udp /proc/net/udp6 2>/dev/null | wc -l)

# The sound cards that play, and whether the technician's sound server came up for them.
cards=$(sed -n 's/^ *[0-9][0-9]* \[[^]]*\]: *//p' /proc/asound/cards 2>/dev/null | paste -sd ';' - || true)
if [ -z "$cards" ]; then
    sound="no sound card"
else
    waited=0
    until [ -S /run/scandeck-live/runtime/pulse/native ] || [ "$waited" -ge 10 ]; do
        sleep 1
        waited=$((waited + 1))
    done
    if [ -S /run/scandeck-live/runtime/pulse/native ]; then
        sound="$cards, through the sound server"
    else
        sound="$cards, but the sound server did not start: $(tail -n 1 /run/scandeck-live/pulseaudio.log 2>/dev/null)"
    fi
fi

# Network interfaces other than loopback, and those of them that are up (IFF_UP).
interfaces=""
up=""
for net in /sys/class/net/*; do
    name=${net##*/}
    if [ ! -e "$net" ] || [ "$name" = lo ]; then
        continue
    fi
    interfaces="$interfaces $name"
    [ $(($(cat "$net/flags" 2>/dev/null || echo 0) & 1)) -eq 0 ] || up="$up $name"
done
settings=""
for setting in kernel/sysrq kernel/yama/ptrace_scope kernel/unprivileged_userns_clone; do
    settings="$settings $(echo "$setting" | tr / .)=$(cat "/proc/sys/$setting" 2>/dev/null || echo none)"
done
cron=none
for program in crontab cron at atd; do
    command -v "$program" >/dev/null 2>&1 && cron=installed
done

lines=$(
    echo "== $(date '+%Y-%m-%d %H:%M:%S %z') ScanDeck Live $(cat /etc/scandeck-live-version 2>/dev/null)"
    echo "kernel: $(uname -r); firmware: $firmware; lockdown: $lockdown"
    echo "booted from: ${medium:-unknown}; files: $files"
    echo "files mount: $(findmnt -n -o FSTYPE,OPTIONS --target "$files" 2>/dev/null || echo unknown)"
    [ ! -e /run/live/scandeck-ide-medium ] ||
        echo "started from a CD on an IDE channel: copied into memory, the IDE drivers unloaded"
    echo "IDE drivers: $drivers"
    cat /run/scandeck-live/settings 2>/dev/null || true
    echo "kernel settings:$settings"
    echo "network interfaces:${interfaces:- none}; up:${up:- none}"
    echo "listening network sockets: $listening"
    echo "sound: $sound"
    echo "cron: $cron"
    echo "channels:"
    runuser -u "$user" -- /opt/scandeck/bin/scandeck-ports --list </dev/null 2>&1 |
        sed 's/^/  /' || true
)
# shellcheck disable=SC2016 # the inner shell expands its own $1
printf '%s\n' "$lines" |
    runuser -u "$user" -- sh -c 'cat >>"$1"' sh "$files/scandeck-live.log" 2>/dev/null || true
if [ -c /dev/ttyS0 ]; then
    printf '%s\n' "$lines" | sed 's/^/scandeck-live: /' |
        timeout 5 sh -c 'cat >/dev/ttyS0' 2>/dev/null || true
fi
