#!/usr/bin/env bash
# Makes the README's record of a run and its pictures in docs/: record_tour lets the real main
# window watch the simulated drive run the example module's self-scan, records every poll as
# "scandeck --record" does and photographs the Log page's menu; "scandeck-tool report" then
# prints the run and draws the record's timeline, which rsvg-convert (package librsvg2-bin)
# turns into a PNG.
# Runs under Xvfb on the real X11 platform, like scripts/screenshot.sh.
#
# usage: scripts/record-pictures.sh [build folder with the tests]   (default: build/dev)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh pictures
build=${1:-}
if [[ -z "$build" ]]; then
    build=build/dev
    cmake --preset dev >/dev/null
fi
cmake --build "$build" --target record_tour scandeck-tool >/dev/null

mkdir -p docs
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 0700 "$runtime"
# The record keeps the times of a neutral zone, whatever this machine's is.
export TZ=UTC
XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" \
    "$build/bin/record_tour" docs/example-run.txt examples/example-module.bin \
    resources/DEDIrazud.ini "$build/bin/scandeck-tool" docs/log-menu.png
"$build/bin/scandeck-tool" report docs/example-run.txt --module examples/example-module.bin \
    --catalogue resources/DEDIrazud.ini --svg "$runtime/example-run.svg"
rsvg-convert --background-color white "$runtime/example-run.svg" -o docs/example-run.png
echo "wrote docs/example-run.png"
