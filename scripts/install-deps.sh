#!/usr/bin/env bash
# Installs the Debian packages that are missing for a purpose, and does nothing when all of them
# are there (through sudo when not run as root; it waits for another apt or dpkg to finish):
#
#   scripts/install-deps.sh PURPOSE...
#
#   run        build and start the editor
#   lint       the code gates of scripts/lint.sh
#   emulated   the port helper's test against emulated IDE drives (scripts/emulated-ata-test.sh)
#   test       everything ./test.sh needs but the purposes below
#   windows    the Windows build and its tests under Wine
#   live       building ScanDeck Live (scripts/live-image.sh)
#   live-test  booting ScanDeck Live in QEMU (scripts/live-image-test.sh)
#   pictures   the README's pictures and the icons (scripts/screenshot.sh, record-pictures.sh,
#              render-icons.sh)
set -euo pipefail
# shellcheck source=lib/common.sh
source "$(dirname "$0")/lib/common.sh"

run_packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-l10n-tools qt6-multimedia-dev libgl-dev libxkbcommon-dev
    libcap-dev libcap2-bin fonts-liberation
)
lint_packages=(clang-format clang-tidy shellcheck python3)
emulated_packages=(qemu-system-x86 busybox-static cpio)
test_packages=(
    "${run_packages[@]}" "${lint_packages[@]}" "${emulated_packages[@]}"
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    clang-14 libclang-rt-14-dev
    xvfb xauth
    dpkg-dev fakeroot file strace desktop-file-utils
)
# Qt's source comes through apt-get source, which unpacks with dpkg-source (dpkg-dev).
windows_packages=(
    "${run_packages[@]}"
    g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 fonts-wine nsis
    googletest dpkg-dev xvfb xauth xdotool x11-utils
    # The install test reads the programs' resources and the Start menu's shortcuts.
    icoutils liblnk-utils
)
live_packages=(live-build debootstrap xorriso isolinux syslinux-common mtools dosfstools)
live_test_packages=(qemu-system-x86 ovmf mtools dosfstools xorriso python3)
pictures_packages=(xvfb xauth librsvg2-bin icoutils imagemagick fonts-dejavu-core fonts-liberation)

[[ $# -ge 1 ]] || { echo "usage: $0 run|lint|emulated|test|windows|live|live-test|pictures..." >&2; exit 2; }
wanted=()
for purpose in "$@"; do
    case "$purpose" in
    run) wanted+=("${run_packages[@]}") ;;
    lint) wanted+=("${lint_packages[@]}") ;;
    emulated) wanted+=("${emulated_packages[@]}") ;;
    test) wanted+=("${test_packages[@]}") ;;
    windows) wanted+=("${windows_packages[@]}") ;;
    live) wanted+=("${live_packages[@]}") ;;
    live-test) wanted+=("${live_test_packages[@]}") ;;
    pictures) wanted+=("${pictures_packages[@]}") ;;
    *)
        echo "usage: $0 run|lint|emulated|test|windows|live|live-test|pictures..." >&2
        exit 2
        ;;
    esac
done
install_packages "${wanted[@]}"
