#!/usr/bin/env bash
# What several editors cost together: four editors, each watching its own channel with
# monitoring on at the default 1000 ms, against one editor alone. Reported:
#   - the CPU that the four use together (editors and their port helpers), in % of one core,
#     goal below 2 %;
#   - each editor's resident memory against one alone, goal at most 1.10 times;
#   - the start-up of a second window while one watches, against the first, goal no slower
#     (medians of the editor's own start until its window is exposed).
# The figures are for the record: a missed goal is reported, not a failure.
#
#   scripts/several-editors-bench.sh [seconds [runs]]   (default 30 s of measuring in each phase,
#                                                         51 starts of each kind)
#
# Everything runs on the offscreen platform from a folder of its own, with the tests' stand-in
# helper beside the editor: it serves made-up registers and never touches a port.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
settle=5
runs=${2:-51}

cmake --preset bench >/dev/null
cmake --build --preset bench -j "${BENCH_JOBS:-4}" --target scandeck port_helper_stub monitoring_editor >/dev/null
bin=$PWD/build/bench/bin
stub=$(find "$PWD/build/bench" -name port_helper_stub -type f -perm -u+x | head -n 1)
[[ -n $stub ]] || { echo "several-editors-bench: no port_helper_stub in build/bench" >&2; exit 1; }

work=$(mktemp -d)
editors=()
cleanup() {
    for pid in "${editors[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 0700 "$work/runtime"
mkdir "$work/program" "$work/config"
cp "$bin/scandeck" "$bin/monitoring_editor" "$bin/DEDIrazud.ini" "$work/program/"
printf '#!/bin/sh\nexec %q ok 1234 1 2 3 4 5 6 50 "$@"\n' "$stub" >"$work/program/scandeck-ports"
chmod 0755 "$work/program/scandeck-ports"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config

channels=(default 0000:00:01.1/0 0000:03:00.0/0 0000:03:00.0/1)
ticks=$(getconf CLK_TCK)

# CPU ticks (user and system) of a process and its children that run now.
cpu_ticks() {
    local total=0 pid fields
    for pid in "$1" $(pgrep -P "$1" || true); do
        # The command's name, in parentheses, may hold blanks: the fields follow the last ")".
        fields=$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null) || continue
        read -r -a stat <<<"$fields"
        total=$((total + stat[11] + stat[12]))
    done
    echo "$total"
}

rss_kib() {
    awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"
}

# Starts one monitoring editor per channel given; their pids go to editors.
start_editors() {
    editors=()
    for channel in "$@"; do
        "$work/program/monitoring_editor" $((seconds + settle + 20)) --channel "$channel" \
            >/dev/null 2>>"$work/err" &
        editors+=("$!")
    done
    sleep "$settle"
}

# Measures the editors of start_editors over $seconds: prints "<cpu %> <rss KiB>..." and stops
# them.
measure_editors() {
    local before=0 after=0 pid rss=()
    for pid in "${editors[@]}"; do
        before=$((before + $(cpu_ticks "$pid")))
    done
    sleep "$seconds"
    for pid in "${editors[@]}"; do
        after=$((after + $(cpu_ticks "$pid")))
        rss+=("$(rss_kib "$pid")")
    done
    for pid in "${editors[@]}"; do
        kill "$pid"
        wait "$pid" 2>/dev/null || true
    done
    editors=()
    awk -v t="$((after - before))" -v hz="$ticks" -v s="$seconds" \
        'BEGIN { printf "%.2f", 100 * t / hz / s }'
    printf ' %s' "${rss[@]}"
    echo
}

start_editors default
read -r alone_cpu alone_rss <<<"$(measure_editors)"
start_editors "${channels[@]}"
read -r four_cpu four_rss <<<"$(measure_editors)"
read -r -a four_each <<<"$four_rss"

# Start-up: the editor until its window is exposed, as the first window and as a second one
# while another watches. One editor watches throughout; a start in a runtime folder of its own
# sees no other window, one in the watching editor's folder sees it. The two kinds alternate, so
# that a busy moment of the machine falls on both alike.
start_ms() {
    local start end
    start=$(date +%s%N)
    XDG_RUNTIME_DIR=$1 SCANDECK_EXIT_AFTER_SHOW=1 timeout 20 "$work/program/scandeck" \
        --channel 0000:03:00.0/0 >/dev/null 2>>"$work/err"
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}
median() {
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
mkdir -m 0700 "$work/alone"
"$work/program/monitoring_editor" 600 --channel default >/dev/null 2>>"$work/err" &
editors=("$!")
sleep 2
first=()
second=()
start_ms "$work/alone" >/dev/null # warm-up
for ((i = 0; i < runs; i++)); do
    first+=("$(start_ms "$work/alone")")
    second+=("$(start_ms "$work/runtime")")
done
first_ms=$(printf '%s\n' "${first[@]}" | median)
second_ms=$(printf '%s\n' "${second[@]}" | median)

echo "one editor alone:       CPU ${alone_cpu} % of one core, RSS ${alone_rss} KiB"
echo "four editors together:  CPU ${four_cpu} % of one core (goal < 2 %)"
worst=1
for rss in "${four_each[@]}"; do
    ratio=$(awk -v a="$rss" -v b="$alone_rss" 'BEGIN { printf "%.3f", a / b }')
    echo "  editor RSS ${rss} KiB: ${ratio} x one alone (goal <= 1.10)"
    worst=$(awk -v a="$ratio" -v b="$worst" 'BEGIN { print (a > b ? a : b) }')
done
echo "start-up, median of $runs: first window ${first_ms} ms, second window ${second_ms} ms (goal: no slower)"
awk -v c="$four_cpu" -v w="$worst" -v f="$first_ms" -v s="$second_ms" 'BEGIN {
    ok = c < 2 && w <= 1.10 && s <= f * 1.05
    print ok ? "goals met" : "a goal is missed"
}'
if [[ -s $work/err ]]; then
    echo "standard error of the editors:" >&2
    sort -u "$work/err" | head -n 20 >&2
fi
