#!/usr/bin/env bash
# Installs the Debian packages that are missing for a purpose: "run" (build and start the editor),
# "test" (everything ./test.sh needs) or "windows" (the Windows build and its tests under Wine).
# Does nothing when all of them are there.
set -euo pipefail

run_packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-l10n-tools qt6-multimedia-dev libgl-dev libxkbcommon-dev
    libcap-dev libcap2-bin fonts-liberation
)
test_packages=(
    "${run_packages[@]}"
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    clang-14 libclang-rt-14-dev clang-format clang-tidy
    xvfb xauth
    qemu-system-x86 busybox-static cpio
    dpkg-dev fakeroot file strace
)
# Qt's source comes through apt-get source, which unpacks with dpkg-source (dpkg-dev).
windows_packages=(
    "${run_packages[@]}"
    g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 fonts-wine nsis
    googletest dpkg-dev xvfb xauth xdotool x11-utils
)

case "${1:-}" in
run) wanted=("${run_packages[@]}") ;;
test) wanted=("${test_packages[@]}") ;;
windows) wanted=("${windows_packages[@]}") ;;
*)
    echo "usage: $0 run|test|windows" >&2
    exit 2
    ;;
esac

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing Debian packages: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
