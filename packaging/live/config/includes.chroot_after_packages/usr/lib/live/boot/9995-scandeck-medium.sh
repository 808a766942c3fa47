#!/bin/sh
# Sourced by live-boot after its own helpers, so this find_livefs replaces live-boot's.
#
# live-boot's search mounts every file system it finds, read-only, to look for the live medium.
# On a bench PC those are the PC's own disks, and a read-only mount of a journalled file system
# still writes to it (the journal is replayed). The medium is an ISO 9660 file system, whether on
# a stick, a CD or a disk, so only ISO 9660 file systems are mounted to look; blkid tells the type
# by reading, without a mount. Partitions come before their disk (subdevices lists them first):
# on a stick the first partition holds the same ISO 9660 tree, and mounting it rather than the
# whole disk leaves the stick's FAT partition free to be mounted too.

find_livefs ()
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
				return 0
			fi
		done
	done
	return 1
}
