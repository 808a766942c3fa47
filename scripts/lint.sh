#!/usr/bin/env bash
# The code gates: clang-format (check only) and clang-tidy with the project's .clang-tidy over
# every C++ source of the tree, warnings as errors. Needs the compile commands of a configured
# build (the dev preset by default).
#
#   scripts/lint.sh [BUILD_DIR]      (default build/dev; configured if it is missing)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build/dev}
if [[ ! -f "$build_dir/compile_commands.json" ]]; then
    cmake --preset dev >/dev/null
fi
# The forms' headers are generated: a clean tree has them only after a build.
cmake --build "$build_dir" --target scandeck_ui_autogen >/dev/null 2>&1 || true

folders='app|script|port|monitor|ui|sound|resources|helper|tools|examples|tests|bench|fuzz'
mapfile -t sources < <(git ls-files -- '*.cpp' '*.h' | grep -E "^($folders)/")

echo "== clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

echo "== clang-tidy"
# Only the files that the build compiles have compile commands; headers are checked through them.
run-clang-tidy -p "$build_dir" -j "$(nproc)" -quiet \
    "$PWD/($folders)/[^/]*\.cpp\$" >"$build_dir/clang-tidy.log" 2>&1 || {
    grep -E 'warning:|error:' "$build_dir/clang-tidy.log" | sort -u >&2
    echo "lint: clang-tidy found the above" >&2
    exit 1
}
echo "== lint: clean"
