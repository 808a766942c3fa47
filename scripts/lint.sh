#!/usr/bin/env bash
# The code gates: clang-format (check only) and clang-tidy with the project's .clang-tidy over
# every C++ source of the tree, warnings as errors, and shellcheck over every shell script with
# no finding at all. Needs the compile commands of a configured build (the dev preset by
# default); the fuzz targets, which only the fuzz preset builds, are checked through that
# preset's compile commands (configured here if they are missing).
#
#   scripts/lint.sh [--changed [BASE]] [BUILD_DIR]     (default build/dev; configured if missing)
#
#   --changed  only the files changed since the branch left BASE (default main), committed or
#              not: the sources among them, and for a changed header the source of its name
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/common.sh
source scripts/lib/common.sh

changed_since=""
if [[ ${1:-} == --changed ]]; then
    shift
    changed_since=main
    if [[ $# -ge 1 && ! -d $1 ]]; then
        changed_since=$1
        shift
    fi
fi
build_dir=${1:-build/dev}
fuzz_dir=build/fuzz
jobs=${LINT_JOBS:-$(nproc)}

# The files to check: every tracked file, or those changed since the branch point (and new ones).
candidates() {
    if [[ -z "$changed_since" ]]; then
        git ls-files
    else
        local base
        # A fresh clone may know the branch only as its remote's.
        git rev-parse -q --verify "$changed_since" >/dev/null ||
            changed_since=origin/$changed_since
        base=$(git merge-base HEAD "$changed_since") || fail "no common commit with $changed_since"
        { git diff --name-only --diff-filter=d "$base" && git ls-files --others --exclude-standard; } |
            sort -u
    fi
}
mapfile -t files < <(candidates)

# Shell scripts: by name, or by a first line that starts a shell (busybox's for the guests).
shell_scripts=()
for file in "${files[@]}"; do
    [[ -f "$file" ]] || continue
    case "$file" in
    *.sh | *.hook.chroot) shell_scripts+=("$file") ;;
    *) head -n 1 "$file" | grep -qE '^#!.*[/ ](ba|da)?sh( |$)' && shell_scripts+=("$file") ;;
    esac
done
echo "== shellcheck: ${#shell_scripts[@]} scripts"
[[ ${#shell_scripts[@]} -eq 0 ]] || shellcheck "${shell_scripts[@]}" || fail "shellcheck found the above"

folders='app|base|script|port|monitor|ui|sound|resources|helper|tools|examples|tests|bench'
mapfile -t sources < <(printf '%s\n' "${files[@]}" | grep -E "^($folders|fuzz)/.*\.(cpp|h)\$" |
    while read -r file; do [[ -f "$file" ]] && echo "$file"; done)
echo "== clang-format: ${#sources[@]} files"
[[ ${#sources[@]} -eq 0 ]] || clang-format --dry-run --Werror "${sources[@]}"
if [[ -n "$changed_since" && ${#sources[@]} -eq 0 ]]; then
    echo "== lint: clean"
    exit 0
fi

if [[ ! -f "$build_dir/compile_commands.json" ]]; then
    cmake --preset dev >/dev/null
fi
if [[ ! -f "$fuzz_dir/compile_commands.json" ]]; then
    cmake --preset fuzz >/dev/null
fi
# The forms' headers are generated: a clean tree has them only after a build.
cmake --build "$build_dir" --target scandeck_ui_autogen >/dev/null 2>&1 || true

# The sources for clang-tidy as a pattern over full paths: all of a folder, or the changed ones.
tidy_pattern() {
    local folder_pattern=$1
    if [[ -z "$changed_since" ]]; then
        echo "$PWD/($folder_pattern)/[^/]*\\.cpp\$"
        return
    fi
    local source names=()
    for source in "${sources[@]}"; do
        [[ "$source" =~ ^($folder_pattern)/ ]] || continue
        # A header of a library's include/ folder goes with the source beside the folder.
        source=${source/\/include\//\/}
        source=${source%.h}
        source=${source%.cpp}.cpp
        [[ -f "$source" ]] && names+=("$PWD/$source")
    done
    [[ ${#names[@]} -gt 0 ]] || return 0
    printf '%s\n' "${names[@]}" | sed 's/[.+]/\\&/g' | paste -sd '|' | sed 's/.*/^(&)$/'
}

# Only the files that a build compiles have compile commands; headers are checked through them.
tidy() {
    local dir=$1 pattern=$2
    [[ -n "$pattern" ]] || return 0
    run-clang-tidy -p "$dir" -j "$jobs" -quiet "$pattern" >"$dir/clang-tidy.log" 2>&1 || {
        grep -E 'warning:|error:' "$dir/clang-tidy.log" | sort -u >&2
        fail "clang-tidy found the above"
    }
}
echo "== clang-tidy"
tidy "$build_dir" "$(tidy_pattern "$folders")"
echo "== clang-tidy: fuzz targets"
tidy "$fuzz_dir" "$(tidy_pattern fuzz)"
echo "== lint: clean"
