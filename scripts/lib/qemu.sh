# shellcheck shell=bash
# QEMU guests of the test scripts: one at a time, started in the background, stopped when the
# script ends however it ends, and their console shown when a case fails. Needs common.sh.
#
#   qemu_start LOG_PREFIX COMMAND...        starts COMMAND (qemu-system-x86_64 ..., or under
#                                           timeout) in the background with its output in
#                                           LOG_PREFIX.qemu; sets qemu_pid. The caller sends the
#                                           guest's serial console to LOG_PREFIX.console.
#   qemu_wait                               waits for it; returns its status
#   qemu_stop                               ends it, if it still runs
#   show_console LOG_PREFIX [LINES]         the console (its last LINES lines) and QEMU's messages

qemu_pid=""

qemu_start() {
    local log=$1
    shift
    "$@" </dev/null >"$log.qemu" 2>&1 &
    qemu_pid=$!
}

qemu_wait() {
    local status=0
    wait "$qemu_pid" || status=$?
    qemu_pid=""
    return "$status"
}

qemu_stop() {
    if [[ -n "$qemu_pid" ]] && kill -0 "$qemu_pid" 2>/dev/null; then
        kill "$qemu_pid" 2>/dev/null || true
        wait "$qemu_pid" 2>/dev/null || true
    fi
    qemu_pid=""
}

show_console() {
    local log=$1 lines=${2:-}
    echo "---- guest console (${log##*/}${lines:+, last lines})"
    if [[ -n "$lines" ]]; then
        tr -d '\r' <"$log.console" 2>/dev/null | tail -n "$lines" || true
    else
        tr -d '\r' <"$log.console" 2>/dev/null || true
    fi
    echo "---- qemu"
    cat "$log.qemu" 2>/dev/null || true
    echo "----"
}
