#!/bin/sh
# Mounts the FAT partition labelled SCANDECK of the disk this system booted from, for the
# technician's modules, records and logs, or that of a second USB stick. Only those disks are
# looked at: the bench PC's own disks are never mounted. With neither, the files go to a folder
# in memory and are lost at power-off; so do they from a write-protected stick, which is never
# mounted. Nothing on a partition runs: it is mounted noexec, nosuid and nodev.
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

# A write-protected stick could only be mounted read-only, where every save would fail.
if [ -n "$partition" ] && [ "$(blockdev --getro "$partition" 2>/dev/null || echo 1)" != 0 ]; then
    touch "$run/stick-read-only"
    partition=""
fi

# Booted from a CD, or from a stick without the partition: a second USB stick takes the files,
# its partition labelled SCANDECK (FAT, exFAT or NTFS) or else its first FAT or exFAT one. Only
# disks on USB are looked at, never the bench PC's own.
fstype=vfat
if [ -z "$partition" ]; then
    found=$(lsblk -n -r -p -o NAME,TRAN,TYPE -d | awk '$2 == "usb" && $3 == "disk" { print $1 }' |
        while read -r usb; do
            [ "$usb" = "$disk" ] && continue
            lsblk -n -r -p -o NAME,TYPE,FSTYPE,LABEL "$usb"
        done | awk -v label="$label" '
            $2 != "part" { next }
            $4 == label && ($3 == "vfat" || $3 == "exfat" || $3 == "ntfs") { print $1, $3; done = 1; exit }
            first == "" && ($3 == "vfat" || $3 == "exfat") { first = $1 " " $3 }
            END { if (!done && first != "") print first }')
    if [ -n "$found" ]; then
        partition=${found% *}
        fstype=${found#* }
        echo "second" >"$run/stick-kind"
    fi
fi

files=/home/$user/ScanDeck
if [ -n "$partition" ]; then
    mkdir -p "$stick"
    uid=$(id -u "$user")
    gid=$(id -g "$user")
    owner="uid=$uid,gid=$gid,fmask=0133,dmask=0022"
    case $fstype in
    vfat)
        # A stick pulled without powering off leaves the FAT marked dirty; repair what it can.
        fsck.vfat -a "$partition" >/dev/null 2>&1 || true
        # flush: written data goes to the stick at once, as a stick may be pulled at any time.
        options="$owner,flush,utf8,shortname=mixed" ;;
    exfat) options="$owner,iocharset=utf8" ;;
    ntfs)
        fstype=ntfs3
        options="$owner,iocharset=utf8" ;;
    esac
    # -w: never a read-only mount instead, in which every save would fail.
    if mount -w -t "$fstype" -o "rw,noatime,noexec,nosuid,nodev,$options" "$partition" "$stick"; then
        files=$stick
    fi
fi
if [ "$files" != "$stick" ]; then
    # Made by the technician: root never follows a link in the technician's home.
    runuser -u "$user" -- mkdir -p "$files"
fi
echo "$files" >"$run/files"

# Where the files go, as the technician knows the sticks: by the drive's name on Windows.
if [ "$files" != "$stick" ] && [ -e "$run/stick-read-only" ]; then
    echo "The ScanDeck stick is write-protected: files are kept in memory only and are lost when the PC is powered off."
elif [ "$files" != "$stick" ]; then
    echo "No ScanDeck stick was found: files are kept in memory only and are lost when the PC is powered off."
elif [ -s "$run/stick-kind" ]; then
    name=$(lsblk -n -d -o LABEL "$partition" 2>/dev/null | tr -cd '[:alnum:] _-' || true)
    echo "Files are kept on the second USB stick${name:+, the drive labelled $name on Windows}."
else
    echo "Files are kept on the ScanDeck stick, the drive labelled $label on Windows."
fi >"$run/files-note"
