#!/usr/bin/env bash
# The code gates: clang-format (check only) and clang-tidy with the project's .clang-tidy over
# every C++ source of the tree, warnings as errors. Needs the compile commands of a configured
# build (the dev preset by default); the fuzz targets, which only the fuzz preset builds, are
# checked through that preset's compile commands (configured here if they are missing).
#
#   scripts/lint.sh [BUILD_DIR]      (default build/dev; configured if it is missing)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build/dev}
fuzz_dir=build/fuzz
jobs=${LINT_JOBS:-$(nproc)}
if [[ ! -f "$build_dir/compile_commands.json" ]]; then
    cmake --preset dev >/dev/null
fi
if [[ ! -f "$fuzz_dir/compile_commands.json" ]]; then
    cmake --preset fuzz >/dev/null
fi
# The forms' headers are generated: a clean tree has them only after a build.
cmake --build "$build_dir" --target scandeck_ui_autogen >/dev/null 2>&1 || true

folders='app|base|script|port|monitor|ui|sound|resources|helper|tools|examples|tests|bench'
mapfile -t sources < <(git ls-files -- '*.cpp' '*.h' | grep -E "^($folders|fuzz)/")

echo "== clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

# Only the files that a build compiles have compile commands; headers are checked through them.
tidy() {
    local dir=$1 pattern=$2
    run-clang-tidy -p "$dir" -j "$jobs" -quiet "$pattern" >"$dir/clang-tidy.log" 2>&1 || {
        grep -E 'warning:|error:' "$dir/clang-tidy.log" | sort -u >&2
        echo "lint: clang-tidy found the above" >&2
        exit 1
    }
}
echo "== clang-tidy"
tidy "$build_dir" "$PWD/($folders)/[^/]*\.cpp\$"
echo "== clang-tidy: fuzz targets"
tidy "$fuzz_dir" "$PWD/fuzz/[^/]*\.cpp\$"
echo "== lint: clean"
