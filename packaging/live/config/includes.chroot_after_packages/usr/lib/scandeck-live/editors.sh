#!/bin/sh
# One editor per free channel with a drive that answers, placed side by side where the screen
# holds them, for the live system's session. Run as the technician on the session's display.
#
#   editors.sh plan              one line per editor to start: "CHANNEL GEOMETRY SCALE", GEOMETRY
#                                being "-" where the window manager places it, SCALE the whole
#                                factor the window is shown enlarged by
#   editors.sh alone             "GEOMETRY SCALE" of a lone editor on this screen
#   editors.sh centre WIDTH HEIGHT
#                                the same on a WIDTH x HEIGHT screen
#   editors.sh layout WIDTH HEIGHT COUNT
#                                "COLUMNS ROWS SCALE" for COUNT editors on a WIDTH x HEIGHT
#                                screen; COLUMNS 0 when they are shown one at a time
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

# The screens hold two windows side by side from 1280 pixels wide, four in two rows from 1280 x 800;
# otherwise one is shown at a time. The windows are enlarged by the largest whole factor at which
# each, with a quarter of its size to spare, still fits its share of the screen, so that the
# registers can be read from across the bench on a large screen (2x from 1480 x 978). A screen
# that the enlarged window would just fill, such as 1280 x 800, keeps it at its size: a slow
# old PC draws four times the pixels for little gain there.
layout() {
    layout_columns=0
    layout_rows=1
    if [ "$3" -eq 2 ] && [ "$1" -ge 1280 ]; then
        layout_columns=2
    elif [ "$3" -ge 3 ] && [ "$3" -le 4 ] && [ "$1" -ge 1280 ] && [ "$2" -ge 800 ]; then
        layout_columns=2
        layout_rows=2
    fi
    across=$(($1 * 4 / ((layout_columns > 0 ? layout_columns : 1) * width * 5)))
    down=$(($2 * 4 / (layout_rows * height * 5)))
    layout_scale=$((across < down ? across : down))
    [ "$layout_scale" -ge 1 ] || layout_scale=1
}

screen_size() {
    xdpyinfo 2>/dev/null | awk '/dimensions:/ { print $2; exit }'
}

# The screen's size as "WIDTH HEIGHT", 0 0 when it cannot be told.
screen_numbers() {
    size=$(screen_size)
    case $size in
    [0-9]*x[0-9]*) echo "${size%x*} ${size#*x}" ;;
    *) echo "0 0" ;;
    esac
}

# "GEOMETRY SCALE" of a lone window on a screen of $1 x $2, for the window manager to show:
# enlarged, it asks for the middle of the screen (in the enlarged window's pixels, as Qt reads
# -geometry), where a window manager that honours the request puts it; the session's gives a
# lone window the whole screen.
alone() {
    layout "$1" "$2" 1
    if [ "$layout_scale" -gt 1 ]; then
        echo "+$((($1 / layout_scale - width) / 2))+$((($2 / layout_scale - height) / 2)) $layout_scale"
    else
        echo "- 1"
    fi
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
    size=$(screen_numbers)
    screen_width=${size% *}
    screen_height=${size#* }
    layout "$screen_width" "$screen_height" "$count"
    if [ "$layout_columns" -eq 0 ]; then
        # One window at a time: the window manager shows the one, the default channel's when a
        # drive answers there; its channel menu opens the others.
        case " $channels " in
        *" default "*) channel=default ;;
        *) channel=$1 ;;
        esac
        echo "$channel $(alone "$screen_width" "$screen_height")"
        return
    fi
    # Positions are in the enlarged window's pixels, as Qt reads -geometry.
    screen_width=$((screen_width / layout_scale))
    screen_height=$((screen_height / layout_scale))
    index=0
    for channel in "$@"; do
        column=$((index % layout_columns))
        row=$((index / layout_columns))
        cell_width=$((screen_width / layout_columns))
        cell_height=$((screen_height / layout_rows))
        x=$((column * cell_width + (cell_width - width) / 2))
        y=$((row * cell_height + (cell_height - height) / 2))
        echo "$channel +$x+$y $layout_scale"
        index=$((index + 1))
    done
}

run() {
    records=$1
    files=$2
    note=$3
    plan >"$XDG_RUNTIME_DIR/editors.plan"
    while read -r channel geometry scale; do
        if [ "$geometry" = - ]; then
            set --
        else
            set -- -geometry "$geometry"
        fi
        QT_SCALE_FACTOR=$scale "$bin/scandeck" --channel "$channel" --record "$records/" --files "$files" \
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
alone)
    size=$(screen_numbers)
    alone "${size% *}" "${size#* }"
    ;;
centre) alone "$2" "$3" ;;
layout)
    layout "$2" "$3" "$4"
    echo "$layout_columns $layout_rows $layout_scale"
    ;;
run) run "$2" "$3" "$4" ;;
*)
    echo "usage: editors.sh plan | alone | centre WIDTH HEIGHT | layout WIDTH HEIGHT COUNT | run RECORDS FILES NOTE" >&2
    exit 2
    ;;
esac
