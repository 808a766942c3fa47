#!/bin/sh
# Mounts the FAT partition labelled SCANDECK of the disk this system booted from, for the
# technician's modules, records and logs. Only that disk is looked at: the bench PC's own disks
# are never mounted. Booted from a CD, or from a stick whose partition is gone, the files go to a
# folder in memory and are lost at power-off.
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
if [ -n "$partition" ]; then
    # A stick pulled without powering off leaves the FAT marked dirty; repair what it can.
    fsck.vfat -a "$partition" >/dev/null 2>&1 || true
    mkdir -p "$stick"
    uid=$(id -u "$user")
    gid=$(id -g "$user")
    # flush: written data goes to the stick at once, as a stick may be pulled at any time.
    if mount -t vfat -o "rw,noatime,flush,uid=$uid,gid=$gid,fmask=0133,dmask=0022,utf8,shortname=mixed" \
        "$partition" "$stick"; then
        files=$stick
    fi
fi
if [ "$files" != "$stick" ]; then
    install -d -o "$user" -g "$user" "$files"
fi
echo "$files" >"$run/files"
