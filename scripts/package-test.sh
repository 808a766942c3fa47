#!/usr/bin/env bash
# Checks the Debian package: its files and control data, a real install on this machine (the
# postinst gives the port helper its group, mode and capability), that the installed editor
# starts on the offscreen platform, that a reinstall keeps an edited catalogue, and that a purge
# leaves nothing behind. It also checks the self-contained folder of a plain cmake --install.
#
#   scripts/package-test.sh [path/to/scandeck_*.deb]    (without a path it runs scripts/package.sh)
#
# Installing needs root (sudo is used otherwise). It refuses to run where scandeck is already
# installed, since it purges the package at the end (and so the group scandeck, which it makes
# again when it was there before). It never switches monitoring on.
set -euo pipefail
cd "$(dirname "$0")/.."

prefix=/opt/scandeck
helper=$prefix/bin/scandeck-ports
catalogue=$prefix/bin/DEDIrazud.ini
icon_sizes=(16 32 48 64 128 256)

as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)

fail() {
    echo "package-test: FAILED: $*" >&2
    exit 1
}
step() { echo "== package-test: $*"; }

scratch=$(mktemp -d)
installed_here=0
# The purge removes the group scandeck; a group that was here before (from a cmake --install)
# is made again afterwards with its number and members.
group_before=$(getent group scandeck || true)
cleanup() {
    if [[ $installed_here -eq 1 ]]; then
        echo "== package-test: purging scandeck"
        "${as_root[@]}" dpkg --purge scandeck >/dev/null || true
    fi
    if [[ -n $group_before ]] && ! getent group scandeck >/dev/null; then
        IFS=: read -r _ _ gid members <<<"$group_before"
        "${as_root[@]}" groupadd --system --gid "$gid" scandeck
        [[ -z $members ]] || "${as_root[@]}" gpasswd --members "$members" scandeck
        echo "== package-test: the group scandeck is back as it was"
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

deb=${1:-}
built_here=0
if [[ -z $deb ]]; then
    step "building the package"
    deb=$(scripts/package.sh | tail -n 1)
    built_here=1
fi
[[ -f $deb ]] || fail "no package at '$deb'"
echo "package: $deb"

# --- contents: exactly these files and links, owned by root, with these modes
step "contents"
expected=(
    "-rwxr-xr-x .$prefix/bin/scandeck"
    "-rwxr-x--- .$prefix/bin/scandeck-ports"
    "-rwxr-xr-x .$prefix/bin/scandeck-tool"
    "-rw-r--r-- .$prefix/lib/libscandeck-sound.so"
    "-rw-r--r-- .$catalogue"
    "-rw-r--r-- .$prefix/examples/example-module.bin"
    "lrwxrwxrwx ./usr/bin/scandeck -> $prefix/bin/scandeck"
    "-rw-r--r-- ./usr/share/applications/scandeck.desktop"
    "-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/scandeck.svg"
)
for size in "${icon_sizes[@]}"; do
    expected+=("-rw-r--r-- ./usr/share/icons/hicolor/${size}x${size}/apps/scandeck.png")
done
dpkg-deb -c "$deb" >"$scratch/contents"
awk '$2 != "root/root" { print "not owned by root: " $0 }' "$scratch/contents" >"$scratch/owners"
[[ ! -s $scratch/owners ]] || fail "$(cat "$scratch/owners")"
awk '$1 !~ /^d/ { line = $1; for (i = 6; i <= NF; i++) line = line " " $i; print line }' \
    "$scratch/contents" | sort >"$scratch/actual"
printf '%s\n' "${expected[@]}" | sort >"$scratch/expected"
diff -u "$scratch/expected" "$scratch/actual" >&2 || fail "the package holds other files than expected"

# --- control data: Depends names the package of every library the executables and the sound
# module link, and the tools the maintainer scripts use
step "control data"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
dpkg-deb -x "$deb" "$scratch/unpacked"
ldconfig -p >"$scratch/libraries"
wanted=(libcap2-bin passwd)
for program in bin/scandeck bin/scandeck-ports bin/scandeck-tool lib/libscandeck-sound.so; do
    for library in $(readelf -d "$scratch/unpacked$prefix/$program" |
        sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        path=$(awk -v lib="$library" '$1 == lib && /x86-64/ { print $NF; exit }' \
            "$scratch/libraries")
        [[ -n $path ]] || fail "$program links $library, which this machine lacks"
        owner=$({ dpkg -S "$path" || dpkg -S "$(readlink -f "$path")"; } 2>/dev/null |
            awk -F: '!/^diversion/ && !found { print $1; found = 1 }')
        [[ -n $owner ]] || fail "no Debian package holds $library"
        wanted+=("$owner")
    done
done
for package in $(printf '%s\n' "${wanted[@]}" | sort -u); do
    [[ ",$depends," =~ [,\ ]"$package"[\ ,\(] ]] || fail "Depends lacks $package"
done
[[ $(dpkg-deb -I "$deb" conffiles) == "$catalogue" ]] || fail "conffiles is not just $catalogue"
for script in postinst postrm; do
    dpkg-deb -I "$deb" "$script" >/dev/null || fail "no $script"
done

step "desktop entry"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/scandeck.desktop \
    >"$scratch/scandeck.desktop"
grep -qx 'Exec=scandeck' "$scratch/scandeck.desktop" || fail "desktop entry: Exec is not scandeck"
grep -qx 'Icon=scandeck' "$scratch/scandeck.desktop" || fail "desktop entry: Icon is not scandeck"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$scratch/scandeck.desktop" || fail "desktop entry does not validate"
fi

# --- install on this machine
step "install"
status=$(dpkg-query -W -f='${db:Status-Status}' scandeck 2>/dev/null || true)
if [[ -n $status && $status != not-installed ]]; then
    fail "scandeck is installed here ($status); this test purges it at the end, so remove it first"
fi
installed_here=1
"${as_root[@]}" dpkg --install "$deb" </dev/null

for file in "$prefix/bin/scandeck" "$helper" "$prefix/bin/scandeck-tool" "$catalogue" \
    "$prefix/lib/libscandeck-sound.so" /usr/share/applications/scandeck.desktop /usr/share/icons/hicolor/scalable/apps/scandeck.svg; do
    [[ -f $file ]] || fail "$file is missing after the install"
done
[[ $(readlink /usr/bin/scandeck) == "$prefix/bin/scandeck" ]] || fail "/usr/bin/scandeck is no link"
getent group scandeck >/dev/null || fail "no group scandeck"
gid=$(getent group scandeck | cut -d: -f3)
((gid < 1000)) || fail "the group scandeck ($gid) is not a system group"

check_helper_rights() {
    local rights capabilities
    rights=$(stat -c '%a %U:%G' "$helper")
    [[ $rights == "750 root:scandeck" ]] || fail "helper is '$rights', not '750 root:scandeck'"
    capabilities=$(getcap "$helper")
    [[ $capabilities == *"cap_sys_rawio=ep" ]] || fail "helper capabilities: '$capabilities'"
    echo "helper: $rights, ${capabilities#"$helper" }"
}
check_helper_rights
# Only the permission test runs as another user: nothing executes the helper here.
if "${as_root[@]}" runuser -u nobody -- test -x "$helper"; then
    fail "a user outside the group scandeck may run the helper"
fi
dpkg-query -W -f='${Conffiles}\n' scandeck | grep -q " $catalogue " ||
    fail "dpkg does not record $catalogue as a configuration file"

# The editor loads the sound module only when it plays a sound, so it is checked here: all its
# libraries are found and it exports the player's factory, and nothing else.
module=$prefix/lib/libscandeck-sound.so
if ldd "$module" | grep 'not found'; then
    fail "the installed sound module lacks libraries"
fi
exported=$(nm -D --defined-only "$module" | awk '$2 == "T" { print $3 }')
[[ $exported == scandeck_create_sound_effects ]] ||
    fail "the sound module exports '$exported', not just scandeck_create_sound_effects"

step "installed tool reads the installed example"
"$prefix/bin/scandeck-tool" verify "$prefix/examples/example-module.bin" ||
    fail "scandeck-tool does not verify the example module"

# --- the installed editor starts; it is ended after 5 s, monitoring never switched on
step "installed editor starts (offscreen)"
rc=0
mkdir -m 0700 "$scratch/runtime"
(cd "$scratch" && XDG_RUNTIME_DIR=$scratch/runtime QT_QPA_PLATFORM=offscreen \
    timeout --kill-after=2 5 /usr/bin/scandeck >"$scratch/editor.out" 2>&1) || rc=$?
if [[ $rc -ne 124 ]]; then
    cat "$scratch/editor.out" >&2
    fail "the installed editor ended with status $rc before 5 s"
fi
echo "editor still running after 5 s: ok"
[[ ! -s $scratch/editor.out ]] || sed 's/^/editor said: /' "$scratch/editor.out"

helpers_left() {
    local exe
    for exe in /proc/[0-9]*/exe; do
        [[ $(readlink "$exe" 2>/dev/null) == "$helper" ]] && echo "${exe//[^0-9]/}"
    done
    return 0
}
for _ in 1 2 3 4 5 6 7 8 9 10; do
    [[ -z $(helpers_left) ]] && break
    sleep 0.2
done
mapfile -t left < <(helpers_left)
if [[ ${#left[@]} -gt 0 ]]; then
    "${as_root[@]}" kill "${left[@]}"
    fail "the port helper (pid ${left[*]}) outlived the editor"
fi

# --- a reinstall keeps the technician's catalogue and gives the new helper its rights again
step "reinstall keeps an edited catalogue"
echo "; edited by the technician" | "${as_root[@]}" tee -a "$catalogue" >/dev/null
"${as_root[@]}" dpkg --install "$deb" </dev/null
tail -n 1 "$catalogue" | grep -qx '; edited by the technician' || fail "the reinstall replaced $catalogue"
check_helper_rights

# --- purge leaves nothing behind
step "purge"
dpkg-query -L scandeck >"$scratch/owned"
"${as_root[@]}" dpkg --purge scandeck
installed_here=0
while read -r path; do
    [[ $path == /opt || $path == /usr || $path == /usr/* && -d $path && ! -L $path ]] && continue
    [[ ! -e $path && ! -L $path ]] || fail "$path is left after the purge"
done <"$scratch/owned"
[[ ! -e $prefix ]] || fail "$prefix is left after the purge"
! getent group scandeck >/dev/null || fail "the group scandeck is left after the purge"

# --- plain cmake --install: one self-contained folder
if [[ $built_here -eq 1 ]]; then
    step "plain cmake --install into a staging folder"
    DESTDIR=$scratch/stage cmake --install build/release >/dev/null
    root=$scratch/stage$prefix
    (cd "$root" && find . ! -type d | sort) >"$scratch/plain"
    {
        printf '%s\n' ./bin/DEDIrazud.ini ./bin/scandeck ./bin/scandeck-ports ./bin/scandeck-tool
        printf '%s\n' ./lib/libscandeck-sound.so ./examples/example-module.bin
        printf '%s\n' ./share/applications/scandeck.desktop
        printf '%s\n' ./share/icons/hicolor/scalable/apps/scandeck.svg
        for size in "${icon_sizes[@]}"; do
            printf '%s\n' "./share/icons/hicolor/${size}x${size}/apps/scandeck.png"
        done
    } | sort >"$scratch/plain-expected"
    diff -u "$scratch/plain-expected" "$scratch/plain" >&2 || fail "the installed folder differs"
    [[ $(stat -c '%a' "$root/bin/scandeck-ports") == 750 ]] || fail "plain install: helper not 0750"
    echo "; edited" >>"$root/bin/DEDIrazud.ini"
    DESTDIR=$scratch/stage cmake --install build/release >/dev/null
    tail -n 1 "$root/bin/DEDIrazud.ini" | grep -qx '; edited' ||
        fail "a second cmake --install replaced the edited catalogue"
fi

echo "== package-test: all checks passed"
