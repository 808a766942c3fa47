#!/bin/sh
# Sourced by live-boot after its own helpers, so the find_livefs, Verify_checksums and panic here
# replace live-boot's.
#
# live-boot's search mounts every file system it finds, read-only, to look for the live medium.
# On a bench PC those are the PC's own disks, and a read-only mount of a journalled file system
# still writes to it (the journal is replayed). The medium is an ISO 9660 file system, whether on
# a stick, a CD or a disk, so only ISO 9660 file systems are mounted to look; blkid tells the type
# by reading, without a mount. Partitions come before their disk (subdevices lists them first):
# on a stick the first partition holds the same ISO 9660 tree, and mounting it rather than the
# whole disk leaves the stick's FAT partition free to be mounted too.

# --- A CD on an IDE channel, started with the first entry, which keeps the IDE drivers off
#
# When no medium shows on USB, SATA or a disk within 10 s (a USB 1.1 stick of an old PC takes a
# few), the IDE drivers of the kernel line's modprobe.blacklist= are loaded by name (the list only
# stops them loading by themselves) and the search goes on. A medium found through them is copied
# into memory, and scandeck-free-ide.service unloads them again once the system runs, so that the
# drive on the other channel can be watched. live-boot calls find_livefs in a subshell: what it
# finds is told through files in /run/live, which the running system keeps.

scandeck_ide_drivers ()
{
	# shellcheck disable=SC2013 # the kernel's command line is one line of words
	for _word in $(cat /proc/cmdline)
	do
		case "${_word}" in
			modprobe.blacklist=*)
				echo "${_word#modprobe.blacklist=}" | tr ',' ' '
				;;
		esac
	done
}

scandeck_find_iso9660 ()
{
	for sysblock in $(removable_dev "sys") $(non_removable_dev "sys")
	do
		for dev in $(subdevices "${sysblock}")
		do
			devname=$(sys2dev "${dev}")
			[ -b "${devname}" ] || continue
			[ "$(get_fstype "${devname}")" = "iso9660" ] || continue
			if check_dev "null" "${devname}"
			then
				echo "${dev}" >/run/live/scandeck-medium-sysfs
				return 0
			fi
		done
	done
	return 1
}

# Loads module $1 and what it needs, in the order modules.dep gives (the needed ones last),
# with insmod: kmod's modprobe quietly skips the names that modprobe.blacklist= lists.
scandeck_load_module ()
{
	_modules="/lib/modules/$(uname -r)"
	_name=$(echo "${1}" | sed 's/[_-]/[_-]/g')
	_line=$(grep -E "(^|/)${_name}\.ko(\.[a-z]+)?:" "${_modules}/modules.dep" | head -n 1)
	[ -n "${_line}" ] || return 1
	for _path in $(echo "${_line#*:}" | awk '{ for (i = NF; i > 0; i--) print $i }') "${_line%%:*}"
	do
		insmod "${_modules}/${_path}" 2>/dev/null || true
	done
}

find_livefs ()
{
	mkdir -p /run/live
	scandeck_find_iso9660 && return 0
	if [ "${1:-0}" -ge 10 ] && [ ! -e /run/live/scandeck-ide-loaded ] &&
		[ -n "$(scandeck_ide_drivers)" ]
	then
		: >/run/live/scandeck-ide-loaded
		for _module in $(scandeck_ide_drivers)
		do
			scandeck_load_module "${_module}"
		done
		udevadm settle --timeout=10 >/dev/null 2>&1 || sleep 3
		if scandeck_find_iso9660
		then
			case "$(readlink -f "$(cat /run/live/scandeck-medium-sysfs)")" in
				*/usb*) ;;
				*) : >/run/live/scandeck-ide-medium ;;
			esac
			return 0
		fi
	fi
	return 1
}

# live-boot calls this in its own shell right after the search, with the medium's mount point:
# no image of ours asks for checksums (verify-checksums), so it is free to decide the copy.
Verify_checksums ()
{
	scandeck_check_processor
	[ -e /run/live/scandeck-ide-medium ] || return 0
	_squashfs="${1}/${LIVE_MEDIA_PATH:-live}/filesystem.squashfs"
	# shellcheck disable=SC2012 # the initramfs has ls, not stat; the path is live-boot's own
	_image_mib=$(( $(ls -l "${_squashfs}" | awk '{ print $5 }') / 1048576 ))
	# The copy, and the session beside it; the kernel keeps some of the PC's memory for itself,
	# which MemTotal leaves out.
	_needed_mib=$(( _image_mib + SCANDECK_SESSION_MIB ))
	_memory_mib=$(( $(awk '/^MemTotal:/ { print $2 }' /proc/meminfo) / 1024 ))
	if [ $(( _memory_mib + SCANDECK_KERNEL_MIB )) -lt "${_needed_mib}" ]
	then
		scandeck_stop "ScanDeck Live was started from a CD on an IDE channel. It copies itself
  into memory then, so that the IDE channels are free for watching a drive: a start from a
  CD needs ${_needed_mib} MiB of memory, more than this PC has.

  Start ScanDeck Live from its USB stick instead (256 MiB are enough then), or add memory."
	fi
	TORAM=true
	MODULETORAM=filesystem.squashfs
	export TORAM MODULETORAM
}

# Qt 6, and so the editor, needs SSE2, which every 64-bit PC has; among 32-bit ones the Pentium
# III and the Athlon XP lack it.
scandeck_check_processor ()
{
	grep -q '^flags.* sse2' /proc/cpuinfo && return 0
	scandeck_stop "This PC's processor has no SSE2, which ScanDeck needs: a Pentium 4, Pentium M,
  Athlon 64 or a later processor has it; a Pentium III or Athlon XP does not."
}

# The memory the session needs beside a copy of the system: the kernel, X and the editor; and
# what of a PC's memory the kernel keeps for itself at most.
SCANDECK_SESSION_MIB=192
SCANDECK_KERNEL_MIB=64

# --- No failure at boot leaves a shell: it says what went wrong and powers off on a key.
scandeck_stop ()
{
	# What the PC offered, for whoever is asked for help.
	_drives=""
	for _block in /sys/block/*
	do
		case "${_block##*/}" in
			loop* | ram* | "*") ;;
			*) _drives="${_drives}${_block##*/} " ;;
		esac
	done
	# The IDE drivers that took a controller.
	_ide=$(for _module in $(scandeck_ide_drivers)
		do
			for _bound in /sys/bus/pci/drivers/"${_module}"/0*
			do
				[ -e "${_bound}" ] && printf '%s ' "${_module}" && break
			done
		done)
	_text="$*

  Drives seen: ${_drives:-none}; IDE drivers in use: ${_ide:-none}."
	exec </dev/console >/dev/console 2>&1
	for _out in /dev/console /dev/ttyS0
	do
		printf '\n\n  ScanDeck Live cannot start.\n\n  %s\n\n  Press Enter to power off the PC.\n' \
			"${_text}" >"${_out}" 2>/dev/null || true
	done
	read -r _answer || sleep 600
	poweroff -f
	halt -f
}

panic ()
{
	scandeck_stop "$*"
}
