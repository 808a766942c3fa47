#!/bin/sh
# Started from a CD on an IDE channel with the first boot entry, the system loaded the IDE drivers
# to find it and then ran from its copy in memory. Unloading them frees the IDE controller again,
# for the port helper to watch the drive on the other channel.
set -u
blocked=$(tr ' ' '\n' </proc/cmdline | sed -n 's/^modprobe\.blacklist=//p' | tr ',' ' ')
for module in $blocked; do
    if grep -q "^$module " /proc/modules; then
        modprobe -r "$module" 2>/dev/null || rmmod "$module" ||
            echo "the driver $module could not be unloaded" >&2
    fi
done
exit 0
