#!/usr/bin/env bash
# Takes the README's picture of the main window: starts an already built editor under Xvfb and
# has it save its window to docs/main-window.png (the editor does this when SCANDECK_SCREENSHOT
# names a file, then quits). Builds nothing itself.
#
# usage: scripts/screenshot.sh [path/to/scandeck]   (default: build/release/bin/scandeck)
set -euo pipefail
cd "$(dirname "$0")/.."

editor=${1:-build/release/bin/scandeck}
if [[ ! -x "$editor" ]]; then
    echo "screenshot.sh: no editor at $editor; build it first (cmake --build --preset release)." >&2
    exit 1
fi

out="$PWD/docs/main-window.png"
mkdir -p docs
rm -f "$out"
SCANDECK_SCREENSHOT="$out" xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" "$editor"
if [[ ! -s "$out" ]]; then
    echo "screenshot.sh: the editor wrote no picture" >&2
    exit 1
fi
echo "wrote $out"
