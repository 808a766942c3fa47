#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target for SECONDS seconds each, starting from its
# committed seeds and the matching test fixtures. The seeds are copied into a temporary folder,
# so the committed corpus stays as it is. Exits non-zero on any finding and keeps its input.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-}
if [[ ! "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 SECONDS" >&2
    exit 2
fi

targets=(strtoint module catalogue hexfield channellist record)

echo "== fuzz: configure and build"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

work=$(mktemp -d "${TMPDIR:-/tmp}/scandeck-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
findings=build/fuzz/findings
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The committed example files are good seeds: a real module and a real catalogue.
seed_fixtures() {
    local target=$1 into=$2
    case "$target" in
    module) cp examples/example-module.bin "$into"/ ;;
    catalogue) cp resources/DEDIrazud.ini "$into"/ ;;
    record) cp docs/example-run.txt "$into"/ ;;
    esac
}

failed=()
for target in "${targets[@]}"; do
    corpus="$work/$target/corpus"
    artifacts="$work/$target/artifacts"
    mkdir -p "$corpus" "$artifacts"
    cp fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
    seed_fixtures "$target" "$corpus"
    echo "== fuzz_$target: ${seconds}s from $(find "$corpus" -type f | wc -l) seeds"
    if build/fuzz/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=10 \
        -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus" >"$work/$target.log" 2>&1; then
        grep -E '^stat::number_of_executed_units' "$work/$target.log" || true
    else
        failed+=("$target")
        mkdir -p "$findings/$target"
        cp "$artifacts"/* "$findings/$target"/ 2>/dev/null || true
        tail -n 40 "$work/$target.log"
        echo "!! fuzz_$target found a fault; input kept in $findings/$target" >&2
    fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
    echo "== fuzz: findings in ${failed[*]}" >&2
    exit 1
fi
echo "== fuzz: no findings"
