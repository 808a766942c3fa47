#!/bin/sh
# Mounts the FAT partition labelled SCANDECK of the disk this system booted from, for the
# technician's modules, records and logs. Only that disk is looked at: the bench PC's own disks
# are never mounted. Booted from a CD, or from a stick whose partition is gone, the files go to a
# folder in memory and are lost at power-off; so do they from a write-protected stick. Nothing on
# the partition runs: it is mounted noexec, nosuid and nodev.
set -eu

user=technician
label=SCANDECK
stick=/media/SCANDECK
run=/run/scandeck-live
mkdir -p "$run"

medium=$(findmnt -n -o SOURCE /run/live/medium 2>/dev/null || true)
disk=$(lsblk -n -d -o PKNAME "$medium" 2>/dev/null || true)
[ -n "$disk" ] && disk=/dev/$disk || disk=$medium

partition=""
if [ -b "$disk" ]; then
    partition=$(lsblk -n -r -p -o NAME,FSTYPE,LABEL "$disk" |
        awk -v label="$label" '$2 == "vfat" && $3 == label { print $1; exit }')
fi

files=/home/$user/ScanDeck
if [ -n "$partition" ] && [ "$(blockdev --getro "$partition" 2>/dev/null || echo 1)" != 0 ]; then
    touch "$run/stick-read-only"
    partition=""
fi
if [ -n "$partition" ]; then
    # A stick pulled without powering off leaves the FAT marked dirty; repair what it can.
    fsck.vfat -a "$partition" >/dev/null 2>&1 || true
    mkdir -p "$stick"
    uid=$(id -u "$user")
    gid=$(id -g "$user")
    # flush: written data goes to the stick at once, as a stick may be pulled at any time. -w:
    # never a read-only mount instead, in which every save would fail.
    options=rw,noexec,nosuid,nodev,noatime,flush,uid=$uid,gid=$gid,fmask=0133,dmask=0022
    if mount -w -t vfat -o "$options,utf8,shortname=mixed" "$partition" "$stick"; then
        files=$stick
    fi
fi
if [ "$files" != "$stick" ]; then
    # Made by the technician: root never follows a link in the technician's home.
    runuser -u "$user" -- mkdir -p "$files"
fi
echo "$files" >"$run/files"
