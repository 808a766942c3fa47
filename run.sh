#!/usr/bin/env bash
# Installs what is missing, builds the editor (release) and starts it.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh run
cmake --preset release >/dev/null
cmake --build --preset release

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "run.sh: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); start it from a desktop session." >&2
    exit 1
fi
exec ./build/release/bin/scandeck
