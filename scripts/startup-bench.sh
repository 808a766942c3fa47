#!/usr/bin/env bash
# Start-up time and peak memory of the editor against its floor: form_window, the main window's
# designed controls alone in the fonts that the editor asks for, with the same stand-ins, which
# any editor with this window pays. Both are built in the same tree (bench preset, optimised) and
# run on the offscreen platform until their window is exposed, then end by themselves (the editor
# through SCANDECK_EXIT_AFTER_SHOW=1). Runs alternate between the programs; the medians of wall
# time and of peak RSS are reported with the goal: the editor at most 1.20 times the form alone
# in wall time and 1.10 times in peak RSS. The figures are for the record: a missed goal is
# reported, not a failure. A bare Qt window is measured too, for context only.
#
#   scripts/startup-bench.sh [runs]      (default 101 runs of each, after one warm-up run)
#
# On a shared machine a few runs in 31 can land in a busy moment and move a median by some
# hundredths, more than the margin the goal leaves; 101 runs take about 20 seconds.
#
# The editor starts its port helper as it opens, as usual; here the helper beside it is the
# tests' stand-in, which answers as on a machine whose channel is not free and never touches a
# port. The editor runs from a folder of its own, so that no real helper of the bench build
# (which this machine's root would run with every right) can be the one beside it.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-101}
wall_goal=1.20
rss_goal=1.10

cmake --preset bench >/dev/null
cmake --build --preset bench -j "${BENCH_JOBS:-$(nproc)}" --target scandeck port_helper_stub bare_window form_window >/dev/null
bin=$PWD/build/bench/bin
stub=$(find "$PWD/build/bench" -name port_helper_stub -type f -perm -u+x | head -n 1)
[[ -n $stub ]] || { echo "startup-bench: no port_helper_stub in build/bench" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 0700 "$work/runtime"
mkdir "$work/program"
cp "$bin/scandeck" "$bin/DEDIrazud.ini" "$work/program/"
printf '#!/bin/sh\nexec %q no "$@"\n' "$stub" >"$work/program/scandeck-ports"
chmod 0755 "$work/program/scandeck-ports"
# Set for every program, so that none of them pays for one more exec (an `env` in front) than
# the others; only the editor reads it.
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work/runtime SCANDECK_EXIT_AFTER_SHOW=1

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
    run_once editor "$work/program/scandeck"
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
    -v ew="$editor_wall" -v er="$editor_rss" -v wall_goal="$wall_goal" -v rss_goal="$rss_goal" \
    -v runs="$runs" 'BEGIN {
    printf "start-up until the window is shown, offscreen, median of %d runs\n", runs
    printf "%-12s %14s %16s %20s\n", "", "wall time", "peak RSS", "against the form"
    printf "%-12s %11.1f ms %12d KiB\n", "form_window", fw / 1000, fr
    tw = ew / fw; tr = er / fr
    printf "%-12s %11.1f ms %12d KiB %11.2fx %5.2fx   (goal: at most %.2fx, %.2fx)\n", \
        "scandeck", ew / 1000, er, tw, tr, wall_goal, rss_goal
    printf "%-12s %11.1f ms %12d KiB %11.2fx %5.2fx   (an empty window, for context)\n", \
        "bare_window", bw / 1000, br, bw / fw, br / fr
    print (tw > wall_goal || tr > rss_goal) ? "goal missed" : "goal met"
}'
