# shellcheck shell=bash
# What the scripts share: messages, the Debian packages a script needs, the Debian archive this
# machine's apt uses, and copying a program with its shared libraries. Sourced, never run:
#
#   source "$(dirname "$0")/lib/common.sh"      (from a script in scripts/)
#
# The messages name the script that sourced this file; set script_name before sourcing to change it.

script_name=${script_name:-$(basename "$0" .sh)}

# Ends the script with a message on standard error.
fail() {
    echo "$script_name: FAIL: $*" >&2
    exit 1
}

# A progress line on standard error, so that standard output stays for what a script hands back.
note() { echo "== $script_name: $*" >&2; }

# Prints the Debian packages among $@ that are not installed, one a line.
missing_packages() {
    local package status
    for package in "$@"; do
        status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
        [[ "$status" == "install ok installed" ]] || echo "$package"
    done
}

# Installs those of the Debian packages $@ that are missing (through sudo when not root), waiting
# for another apt or dpkg to finish. Does nothing when all of them are there.
install_packages() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    [[ ${#missing[@]} -gt 0 ]] || return 0
    note "installing the missing Debian packages ${missing[*]}"
    local as_root=() wait_lock=(-o DPkg::Lock::Timeout=900)
    [[ $(id -u) -eq 0 ]] || as_root=(sudo)
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${wait_lock[@]}" update -qq ||
        fail "apt-get update failed"
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${wait_lock[@]}" install -y -qq \
        --no-install-recommends "${missing[@]}" >/dev/null || fail "cannot install ${missing[*]}"
}

# The release name of this machine's Debian (bookworm ...).
debian_codename() {
    local codename
    # shellcheck source=/dev/null
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [[ -n "$codename" ]] || fail "/etc/os-release names no Debian release"
    echo "$codename"
}

# The Debian archive that this machine's apt uses for release $1, as a URL without the trailing
# slash. The security archive is beside it: "${mirror%/*}/debian-security".
debian_mirror() {
    local codename=$1 mirror
    # shellcheck disable=SC2016 # apt expands $(RELEASE) and $(REPO_URI)
    mirror=$(apt-get indextargets --format '$(RELEASE) $(REPO_URI)' 'Created-By: Packages' |
        awk -v release="$codename" '$1 == release { sub("/$", "", $2); print $2; exit }')
    [[ -n "$mirror" ]] || fail "apt's sources name no Debian archive for $codename"
    echo "$mirror"
}

# The shared libraries that program $1 loads, with its loader, one path a line. ldd only lists
# them: it does not run the program.
shared_libraries() {
    ldd "$1" | awk '/=> \// { print $3 } /^\t\// { print $1 }'
}

# Copies the shared libraries of program $1 into root folder $2 at their own paths, leaving out
# those already in folder $3 (a first part of the same root file system), when given.
copy_libraries() {
    local program=$1 root=$2 skip=${3:-} library
    while read -r library; do
        [[ -n "$skip" && -e "$skip$library" ]] && continue
        mkdir -p "$root$(dirname "$library")"
        cp -L "$library" "$root$library"
    done < <(shared_libraries "$program")
}

# Copies program $1 into folder $2 of root $3 and its shared libraries into $3.
copy_program() {
    local program=$1 folder=$2 root=$3
    mkdir -p "$root$folder"
    cp "$program" "$root$folder/"
    copy_libraries "$program" "$root"
}

# Switches Wine's sound drivers off for every Wine program this script starts, so that no
# Windows program under test can reach this machine's sound card: Wine then has no sound device
# and a program's sounds fail quietly. cmake/WineRun.cmake's runner does the same for CTest.
wine_without_sound() {
    export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winealsa.drv,winepulse.drv,wineoss.drv,winecoreaudio.drv=d"
}

# Exports SOURCE_DATE_EPOCH, the time that the packages give their files: the time of the commit
# checked out in folder $1 (or the one already set), so that two builds of one commit are the same.
export_source_date_epoch() {
    local tree=$1
    if [[ -z "${SOURCE_DATE_EPOCH:-}" ]]; then
        SOURCE_DATE_EPOCH=$(git -C "$tree" log -1 --format=%ct 2>/dev/null) ||
            fail "$tree is no git checkout; set SOURCE_DATE_EPOCH to the time its files should have"
    fi
    export SOURCE_DATE_EPOCH
}
