#!/bin/sh
# One editor per free channel with a drive that answers, placed side by side where the screen
# holds them, for the live system's session. Run as the technician on the session's display.
#
#   editors.sh plan              one line per editor to start: "CHANNEL GEOMETRY", GEOMETRY
#                                being "-" where the window manager places it
#   editors.sh run RECORDS FILES NOTE
#                                starts the editors of the plan, each recording into the folder
#                                RECORDS, starting its dialogs in FILES and showing NOTE first
#                                on its Log page, and returns once the last editor has closed,
#                                also those started from a window's "Watch in a new window"
set -eu

bin=/opt/scandeck/bin
# The designed window's size, and the screens that hold two or four of them.
width=592
height=391

# The free channels the helper lists ("ID COMMAND CONTROL free ..."); the one at 0x170 by the
# name "default", so that an editor watching it alone is the editor that a plain start makes.
free_channels() {
    "$bin/scandeck-ports" --list 2>/dev/null |
        awk '$4 == "free" { print ($2 == "0x170" ? "default" : $1) }'
}

# Whether a drive answers on channel $1: its seven task-file registers, read once through the
# helper, are neither all FF (nothing drives the bus) nor all 00.
drive_answers() {
    if [ "$1" = default ]; then
        set --
    else
        set -- --channel "$1"
    fi
    # "OK" and its line break, then the seven answers; a refusal is "NO" and its reason.
    answer=$(printf 'B\001B\002B\003B\004B\005B\006B\007' |
        timeout 5 "$bin/scandeck-ports" "$@" 2>/dev/null | od -An -tx1 | tr -d ' \n') || return 1
    [ "${#answer}" -eq 20 ] && [ "${answer%??????????????}" = 4f4b0a ] || return 1
    registers=${answer#4f4b0a}
    [ "$registers" != ffffffffffffff ] && [ "$registers" != 00000000000000 ]
}

screen_size() {
    xdpyinfo 2>/dev/null | awk '/dimensions:/ { print $2; exit }'
}

plan() {
    # Started from a CD on an IDE channel: the CD drive answers on its channel too. One editor
    # on the default channel then, as before; the channel menu opens more.
    if [ -e /run/live/scandeck-ide-medium ]; then
        echo "default -"
        return
    fi
    channels=""
    for channel in $(free_channels); do
        if drive_answers "$channel"; then
            channels="$channels $channel"
        fi
    done
    # No drive answers: one editor on the default channel, as a lone editor starts.
    [ -n "$channels" ] || channels=default
    # Channel IDs hold no blanks: the list splits into them.
    # shellcheck disable=SC2086
    set -- $channels
    count=$#
    size=$(screen_size)
    screen_width=${size%x*}
    screen_height=${size#*x}
    columns=0
    if [ "$count" -eq 2 ] && [ "${screen_width:-0}" -ge 1280 ]; then
        columns=2
        rows=1
    elif [ "$count" -ge 3 ] && [ "$count" -le 4 ] && [ "${screen_width:-0}" -ge 1280 ] &&
        [ "${screen_height:-0}" -ge 800 ]; then
        columns=2
        rows=2
    fi
    if [ "$columns" -eq 0 ]; then
        # One window at a time: the window manager shows the one, the default channel's when a
        # drive answers there; its channel menu opens the others.
        case " $channels " in
        *" default "*) echo "default -" ;;
        *) echo "$1 -" ;;
        esac
        return
    fi
    index=0
    for channel in "$@"; do
        column=$((index % columns))
        row=$((index / columns))
        cell_width=$((screen_width / columns))
        cell_height=$((screen_height / rows))
        x=$((column * cell_width + (cell_width - width) / 2))
        y=$((row * cell_height + (cell_height - height) / 2))
        echo "$channel +$x+$y"
        index=$((index + 1))
    done
}

run() {
    records=$1
    files=$2
    note=$3
    plan >"$XDG_RUNTIME_DIR/editors.plan"
    while read -r channel geometry; do
        if [ "$geometry" = - ]; then
            set --
        else
            set -- -geometry "$geometry"
        fi
        "$bin/scandeck" --channel "$channel" --record "$records/" --files "$files" \
            --note "$note" "$@" &
    done <"$XDG_RUNTIME_DIR/editors.plan"
    wait
    # A window opened from another one's channel menu is no child of this script.
    while editor_runs; do
        sleep 1
    done
}

# Whether an editor of this user runs.
editor_runs() {
    for process in /proc/[0-9]*; do
        if [ -O "$process" ] && [ "$(cat "$process/comm" 2>/dev/null)" = scandeck ]; then
            return 0
        fi
    done
    return 1
}

case ${1:-} in
plan) plan ;;
run) run "$2" "$3" "$4" ;;
*)
    echo "usage: editors.sh plan | run RECORDS FILES NOTE" >&2
    exit 2
    ;;
esac
