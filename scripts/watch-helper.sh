#!/usr/bin/env bash
# Runs a command and fails when, while it ran, a process whose program is named scandeck-ports
# read anything under /sys or asked for port access (ioperm, iopl): on this machine only the
# tests' stand-ins may play the helper, and the real one runs only inside the emulated machines
# of scripts/emulated-ata-test.sh. The command and every process it starts run under strace,
# which stops them at the file, process and port-access system calls only; a traced program
# gains no file capabilities at exec, so a real helper started by mistake cannot read a port.
#
#   scripts/watch-helper.sh COMMAND [ARG...]     exits with COMMAND's status, or 1 on a finding
#
# Before it runs COMMAND it checks itself: a program named scandeck-ports that reads sysfs, and
# one that gives up port access, must both be found. LeakSanitizer cannot run under a tracer,
# so address-sanitizer builds are not run through this.
set -euo pipefail
# shellcheck source=lib/common.sh
source "$(dirname "$0")/lib/common.sh"

[[ $# -ge 1 ]] || fail "usage: $0 COMMAND [ARG...]"
command -v strace >/dev/null || fail "strace is not installed (Debian package strace)"

work=$(mktemp -d "${TMPDIR:-/tmp}/scandeck-watch.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Traces `$@` into the log $1; the traced command's status is returned.
traced() {
    local log=$1
    shift
    strace --seccomp-bpf -f -qq -s 256 -e signal=none \
        -e trace=%file,%process,ioperm,iopl -o "$log" -- "$@"
}

# The lines of log $1 where a scandeck-ports process touched sysfs or port access. A process is
# the program of its last successful exec, or its parent's until it execs.
findings() {
    awk '
    function program_of(line) { return match(line, /"[^"]*"/) ? substr(line, RSTART + 1, RLENGTH - 2) : "" }
    function ok(line) { return line ~ /= 0$/ }
    {
        pid = $1
        call = $0
        sub(/^[0-9]+ +/, "", call)
    }
    call ~ /^execve(at)?\(/ {
        path = program_of(call)
        if (call ~ /<unfinished \.\.\.>$/) { pending[pid] = path } else if (ok(call)) { program[pid] = path }
        next
    }
    call ~ /^<\.\.\. execve(at)? resumed>/ {
        if (ok(call)) { program[pid] = pending[pid] }
        next
    }
    call ~ /^(<\.\.\. )?(clone3?|fork|vfork)[ (]/ && match(call, /= [0-9]+$/) {
        program[substr(call, RSTART + 2)] = program[pid]
    }
    program[pid] ~ /(^|\/)scandeck-ports$/ &&
        (call ~ /^(<\.\.\. )?(ioperm|iopl)[ (]/ || call ~ /"\/sys(\/[^"]*)?"/) {
        print program[pid] " (pid " pid "): " call
    }
    ' "$1"
}

# --- the watch must see what it is there to see
ln -s "$(command -v cat)" "$work/scandeck-ports"
traced "$work/self-sysfs.log" "$work/scandeck-ports" /sys/kernel/uevent_seqnum >/dev/null ||
    fail "the self-check could not read /sys/kernel/uevent_seqnum"
[[ -n $(findings "$work/self-sysfs.log") ]] || fail "the watch does not see a read of sysfs"
rm "$work/scandeck-ports"
# ioperm(0x80, 1, 0) only gives up access to one port, which a new process does not hold.
ln -s "$(command -v perl)" "$work/scandeck-ports"
traced "$work/self-ioperm.log" "$work/scandeck-ports" -e 'syscall(173, 0x80, 1, 0)' ||
    fail "the self-check could not call ioperm"
[[ -n $(findings "$work/self-ioperm.log") ]] || fail "the watch does not see a call of ioperm"
rm "$work/scandeck-ports"

# --- the command itself
status=0
traced "$work/run.log" "$@" || status=$?
found=$(findings "$work/run.log")
if [[ -n $found ]]; then
    head -n 20 <<<"$found" >&2
    fail "a scandeck-ports process read sysfs or asked for port access outside the emulated machines"
fi
echo "watch-helper: no scandeck-ports process read sysfs or asked for port access"
exit "$status"
