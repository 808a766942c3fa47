#!/usr/bin/env bash
# Makes the README's pictures in docs/: the main window with the example module, the parameter
# editor, the "Log" page and the About box. screenshot_tour builds the real windows on fakes
# (no port helper, no port, no sound) and runs under Xvfb on the real X11 platform, so the
# pictures show the fonts and style of a desktop.
#
# usage: scripts/screenshot.sh [build folder with the tests]   (default: build/dev, configured here)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh pictures

build=${1:-}
if [[ -z "$build" ]]; then
    build=build/dev
    cmake --preset dev >/dev/null
fi
cmake --build "$build" --target screenshot_tour >/dev/null
tour=$build/bin/screenshot_tour

mkdir -p docs
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 0700 "$runtime"
rm -f docs/main-window.png docs/parameter-editor.png docs/log-page.png docs/about-box.png
# Relative paths, so the log picture shows a neutral file name.
XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" \
    "$tour" docs examples/example-module.bin resources/DEDIrazud.ini
