#!/usr/bin/env bash
# Start-up time and peak memory of the editor against a bare Qt Widgets window built in the same
# tree (bench preset, optimised). Each program runs on the offscreen platform until its window
# is exposed and then ends by itself (the editor through SCANDECK_EXIT_AFTER_SHOW=1). Runs
# alternate between the programs; the medians of wall time and of peak RSS are compared.
# Goal: the editor at most 1.25 times the bare window in both. Exits 1 when the goal is missed.
# For comparison it also starts form_window, the main window's designed controls alone.
#
#   scripts/startup-bench.sh [runs]      (default 21 runs of each, after one warm-up run)
#
# The editor starts its port helper as usual; monitoring stays off, so no register is read.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-21}
goal=1.25

cmake --preset bench >/dev/null
cmake --build --preset bench --target scandeck scandeck-ports bare_window form_window >/dev/null
bin=$PWD/build/bench/bin

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 0700 "$work/runtime"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work/runtime

# One run: appends "<wall µs> <peak RSS KiB>" to $work/<name>.
run_once() {
    local name=$1 start end rc=0
    shift
    start=$(date +%s%N)
    (cd "$work" && timeout 20 /usr/bin/time -f '%M' -o "$work/rss" "$@" >/dev/null 2>"$work/err") ||
        rc=$?
    end=$(date +%s%N)
    if [[ $rc -ne 0 ]]; then
        cat "$work/err" >&2
        echo "startup-bench: $name ended with status $rc (124: it did not end by itself)" >&2
        exit 1
    fi
    echo "$(((end - start) / 1000)) $(tail -n 1 "$work/rss")" >>"$work/$name"
}

run_all() {
    run_once bare "$bin/bare_window"
    run_once form "$bin/form_window"
    run_once editor env SCANDECK_EXIT_AFTER_SHOW=1 "$bin/scandeck"
}

run_all
rm -f "$work/bare" "$work/form" "$work/editor"
for ((i = 0; i < runs; i++)); do
    run_all
done

# Median of column $2 of file $1.
median() { cut -d' ' -f"$2" "$1" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

bare_wall=$(median "$work/bare" 1)
bare_rss=$(median "$work/bare" 2)
form_wall=$(median "$work/form" 1)
form_rss=$(median "$work/form" 2)
editor_wall=$(median "$work/editor" 1)
editor_rss=$(median "$work/editor" 2)

awk -v bw="$bare_wall" -v br="$bare_rss" -v fw="$form_wall" -v fr="$form_rss" \
    -v ew="$editor_wall" -v er="$editor_rss" -v goal="$goal" -v runs="$runs" 'BEGIN {
    printf "start-up until the window is shown, offscreen, median of %d runs\n", runs
    printf "%-12s %14s %16s %16s\n", "", "wall time", "peak RSS", "against bare"
    printf "%-12s %11.1f ms %12d KiB\n", "bare_window", bw / 1000, br
    printf "%-12s %11.1f ms %12d KiB %8.2fx %5.2fx\n", "form_window", fw / 1000, fr, fw / bw, fr / br
    tw = ew / bw; tr = er / br
    printf "%-12s %11.1f ms %12d KiB %8.2fx %5.2fx   (goal: at most %.2fx)\n", "scandeck", \
        ew / 1000, er, tw, tr, goal
    if (tw > goal || tr > goal) { print "goal missed"; exit 1 }
    print "goal met"
}'
