#!/usr/bin/env bash
# Tests the Windows build of scripts/windows-build.sh under Wine: the cross-built tests through
# CTest, then scandeck-tool.exe against the Linux build's scandeck-tool, byte for byte, for the
# commands that need no sysfs.
#
#   scripts/windows-test.sh [WINDOWS_BUILD [LINUX_BIN]]   (default build/windows, build/dev/bin)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/windows}
linux_bin=${2:-build/dev/bin}
runner=$PWD/$build/wine-run.sh
[[ -x "$runner" ]] || {
    echo "windows-test: $build is no Windows build (run scripts/windows-build.sh)" >&2
    exit 1
}

echo "== Windows tests under Wine"
(cd "$build" && ctest -j "$(nproc)" --timeout 300 --output-on-failure)

echo "== scandeck-tool.exe against the Linux build's scandeck-tool"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/example-module.bin resources/DEDIrazud.ini "$work/"
printf '2025-03-14T09:00:00.000+01:00 50 A0 00 00 01 00 00 0000\n%s\n%s\n' \
    '2025-03-14T09:00:01.000+01:00 D0 A0 00 00 01 01 00 0000' \
    '2025-03-14T09:00:05.000+01:00 50 A0 00 00 01 00 04 0000' >"$work/run.txt"
printf 'not a module\r\n' >"$work/text.bin"
commands=(
    "--help"
    "show example-module.bin"
    "show example-module.bin --catalogue DEDIrazud.ini"
    "show example-module.bin --json"
    "verify example-module.bin text.bin"
    "verify example-module.bin --json"
    "rechecksum example-module.bin --family dsp -o out.bin"
    "report run.txt"
    "report run.txt --module example-module.bin --catalogue DEDIrazud.ini --json"
    "report run.txt --svg run.svg"
    "report missing.txt"
    "unknown"
)
failed=0
for command in "${commands[@]}"; do
    read -r -a args <<<"$command"
    linux_code=0
    windows_code=0
    (cd "$work" && "$OLDPWD/$linux_bin/scandeck-tool" "${args[@]}" >linux.out 2>linux.err) ||
        linux_code=$?
    for written in out.bin run.svg; do
        [[ -f "$work/$written" ]] && mv "$work/$written" "$work/linux-$written"
    done
    (cd "$work" && "$runner" "$OLDPWD/$build/bin/scandeck-tool.exe" "${args[@]}" \
        >windows.out 2>windows.err) || windows_code=$?
    same=yes
    [[ $linux_code == "$windows_code" ]] || same="no (exit $linux_code, $windows_code)"
    for stream in out err; do
        cmp -s "$work/linux.$stream" "$work/windows.$stream" || same="no (standard $stream)"
    done
    for written in out.bin run.svg; do
        if [[ -f "$work/linux-$written" ]]; then
            cmp -s "$work/linux-$written" "$work/$written" || same="no ($written)"
            rm -f "$work/linux-$written" "$work/$written"
        fi
    done
    echo "  $command: $same"
    [[ $same == yes ]] || failed=1
done
# The one command that differs: channels are found in Linux's sysfs.
"$runner" "$build/bin/scandeck-tool.exe" channels 2>"$work/channels.err" && failed=1
if [[ $(cat "$work/channels.err") != "scandeck-tool: channels: channels are listed on Linux only" ]]; then
    echo "  channels: unexpected: $(cat "$work/channels.err")"
    failed=1
fi
[[ $failed == 0 ]] || {
    echo "windows-test: the Windows tool differs from the Linux tool" >&2
    exit 1
}
echo "== Windows tests passed"
