#!/usr/bin/env bash
# Checks the Debian package in five phases, each of which can be run alone:
#
#   contents   its files, owners and modes, its control data and its desktop entry
#   install    a real install on this machine: the files, the link, the group scandeck and the
#              configuration file; the installed sound module, tool and editor work; a reinstall
#              keeps an edited catalogue; a plain cmake --install makes one self-contained folder
#   rights     the port helper's group, mode and capabilities, from the package's postinst and
#              from a cmake --install as root, and that no user outside the group may run it
#   hardening  the installed programs are hardened, and every object of the build compiled so
#   purge      a purge leaves nothing behind but the group scandeck, kept with its number (with
#              and without one before the install), so that no file with capabilities is left
#              to a group number that could be given again
#
#   scripts/package-test.sh [PHASE...] [path/to/scandeck_*.deb]
#
# Without a phase it runs all five; named phases run in the order above, whatever order they are
# given in. Without a path it runs scripts/package.sh, and only then are the checks that need the
# release build made (how its objects were compiled, the plain cmake --install). A phase that
# needs the package installed installs it first, and every run purges what it installed.
#
# Installing needs root (sudo is used otherwise). It refuses to install where scandeck is already
# installed, since it purges the package at the end. A group scandeck that was here before is
# removed for a while and then made again with its number and members. It never runs the port
# helper: the installed editor runs as the user nobody, outside the group scandeck, so the helper
# it starts cannot even be executed.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/common.sh
source scripts/lib/common.sh

phases=(contents install rights hardening purge)
# The helper's install-time facts (prefix, capabilities, owner, group, mode) as the build states
# them; a configure of the release preset writes them.
facts=build/release/install-facts.sh
[[ -f $facts ]] || cmake --preset release -DSCANDECK_BUILD_UI=ON >/dev/null
prefix='' helper_capabilities='' helper_owner='' helper_group='' helper_mode=''
# shellcheck source=/dev/null
source "$facts"
helper_rights="${helper_mode#0} $helper_owner:$helper_group"
helper=$prefix/bin/scandeck-ports
catalogue=$prefix/bin/DEDIrazud.ini
programs=(bin/scandeck bin/scandeck-ports bin/scandeck-tool lib/libscandeck-sound.so)

as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)

step() { echo "== package-test: $*"; }
usage() {
    sed -n '2,/^set /{/^set /d;s/^# \{0,1\}//;p}' "$0"
    exit "$1"
}

# --- the arguments: phase names and at most one package
deb=
wanted_phases=()
for argument in "$@"; do
    case $argument in
    -h | --help) usage 0 ;;
    *.deb)
        [[ -z $deb ]] || fail "two packages given: '$deb' and '$argument'"
        deb=$argument
        ;;
    *)
        if [[ " ${phases[*]} " == *" $argument "* ]]; then
            wanted_phases+=("$argument")
            continue
        fi
        echo "package-test: '$argument' is neither a phase (${phases[*]}) nor a .deb" >&2
        usage 2 >&2
        ;;
    esac
done
[[ ${#wanted_phases[@]} -gt 0 ]] || wanted_phases=("${phases[@]}")

scratch=$(mktemp -d)
installed_here=0
root_only=
# The test installs both with and without a group scandeck already there; afterwards the group
# is as it was: one that was here (from a cmake --install, say) with its number and members.
group_before=$(getent group scandeck || true)
gid_before=$(cut -d: -f3 <<<"$group_before")
gid_installed=
group_number() { { getent group scandeck || true; } | cut -d: -f3; }
cleanup() {
    if [[ $installed_here -eq 1 ]]; then
        echo "== package-test: purging scandeck"
        "${as_root[@]}" dpkg --purge scandeck >/dev/null || true
    fi
    # The copies with capabilities go before the group whose number they carry.
    remove_root_only_install
    if [[ -n $group_before && $(getent group scandeck || true) != "$group_before" ]]; then
        [[ -z $(group_number) ]] || "${as_root[@]}" groupdel scandeck
        IFS=: read -r _ _ gid members <<<"$group_before"
        "${as_root[@]}" groupadd --system --gid "$gid" scandeck
        [[ -z $members ]] || "${as_root[@]}" gpasswd --members "$members" scandeck
        echo "== package-test: the group scandeck is back as it was"
    elif [[ -z $group_before && -n $(group_number) ]]; then
        "${as_root[@]}" groupdel scandeck
        echo "== package-test: the group scandeck the test made is gone again"
    fi
    "${as_root[@]}" rm -rf "$scratch"
}
trap cleanup EXIT

# ---------------------------------------------------------------------------------------------
# Shared checks and set-up

# $1: the group's number before the install, empty when there was none.
check_group_after_install() {
    local gid
    gid=$(group_number)
    [[ -n $gid ]] || fail "no group scandeck"
    if [[ -n $1 ]]; then
        [[ $gid == "$1" ]] || fail "the install replaced the group scandeck ($1, now $gid)"
    else
        ((gid < 1000)) || fail "the group scandeck ($gid) is not a system group"
    fi
}
# Files with capabilities in the folders $@ whose group is gone: the next group made would get
# that number, and with it the right to run them.
check_capability_groups() {
    local line file gid orphans=()
    while IFS= read -r line; do
        file=${line% *}
        gid=$(stat -c %g "$file")
        getent group "$gid" >/dev/null || orphans+=("$file (group $gid)")
    done < <("${as_root[@]}" getcap -r "$@" 2>/dev/null)
    [[ ${#orphans[@]} -eq 0 ]] ||
        fail "files with capabilities whose group number is free: ${orphans[*]}"
}
# $1: the group's number after the install. The purge keeps it, as Debian's system groups are.
check_group_after_purge() {
    [[ $(group_number) == "$1" ]] || fail "the purge did not keep the group scandeck ($1)"
    [[ ! -e /var/lib/scandeck ]] || fail "/var/lib/scandeck is left after the purge"
    check_capability_groups /opt /usr/local
}
check_helper_rights() {
    local rights capabilities
    rights=$(stat -c '%a %U:%G' "$1")
    [[ $rights == "$helper_rights" ]] || fail "$1 is '$rights', not '$helper_rights'"
    capabilities=$(getcap "$1")
    [[ $capabilities == "$1 $helper_capabilities=ep" ]] ||
        fail "$1 has the capabilities '${capabilities#"$1"}', not '$helper_capabilities=ep'"
    echo "helper: $rights, ${capabilities#"$1" }"
}
# Only this permission test runs as another user: nothing executes the helper here.
check_outsiders_cannot_run_helper() {
    if "${as_root[@]}" runuser -u nobody -- test -x "$helper"; then
        fail "a user outside the group scandeck may run the helper"
    fi
}

# Installs the package under test with dpkg; the run purges it again at the end.
install_package() {
    local status
    status=$(dpkg-query -W -f='${db:Status-Status}' scandeck 2>/dev/null || true)
    if [[ -n $status && $status != not-installed ]]; then
        fail "scandeck is installed here ($status); this test purges it at the end, so remove it first"
    fi
    installed_here=1
    "${as_root[@]}" dpkg --install "$deb" </dev/null
    check_group_after_install "$gid_before"
    gid_installed=$(group_number)
}
# For a phase that checks the installed package: installs it unless this run already has.
# $1: the phase.
need_installed_package() {
    [[ $installed_here -eq 0 ]] || return 0
    step "installing the package first, which the phase $1 needs"
    install_package
}

# A cmake --install as root into a folder only root may write, where it gives the helper its
# capabilities; $root_only is its folder. It is removed before any change of the group.
make_root_only_install() {
    root_only=$("${as_root[@]}" mktemp -d)
    "${as_root[@]}" cmake --install build/release --prefix "$root_only/scandeck" >/dev/null
}
remove_root_only_install() {
    [[ -z $root_only ]] || "${as_root[@]}" rm -rf "$root_only"
    root_only=
}

# The build tree behind the package is here only when this run built it.
need_release_build() {
    [[ $built_here -eq 1 ]] && return 0
    echo "(skipped with a package given: $1 needs the release build that makes it)"
    return 1
}

# ---------------------------------------------------------------------------------------------
# contents: the package holds what the build staged for it, every program among it, the
# helper with its mode, and the expected control data and desktop entry.
# The package's files, one "MODE ./PATH[ -> TARGET]" a line, in $scratch/package-files.
# $1, an octal mode of three digits, as ls shows it: "750" is "-rwxr-x---".
mode_text() {
    local bits=(--- --x -w- -wx r-- r-x rw- rwx) text=- i
    for ((i = 0; i < 3; i++)); do
        text+=${bits[${1:i:1}]}
    done
    echo "$text"
}
list_package_files() {
    [[ -f $scratch/package-files ]] && return 0
    dpkg-deb -c "$deb" >"$scratch/contents"
    awk '$1 !~ /^d/ { line = $1; for (i = 6; i <= NF; i++) line = line " " $i; print line }' \
        "$scratch/contents" | sort >"$scratch/package-files"
}
phase_contents() {
    step "contents"
    list_package_files
    awk '$2 != "root/root" { print "not owned by root: " $0 }' "$scratch/contents" >"$scratch/owners"
    [[ ! -s $scratch/owners ]] || fail "$(cat "$scratch/owners")"
    local program
    for program in "${programs[@]}" bin/DEDIrazud.ini; do
        grep -q " \.$prefix/$program\$" "$scratch/package-files" || fail "the package lacks $program"
    done
    grep -q ' \./usr/share/doc/scandeck/copyright$' "$scratch/package-files" ||
        fail "the package has no licence in /usr/share/doc/scandeck/copyright"
    local mode
    mode=$(mode_text "${helper_mode#0}")
    [[ $(grep " \.$helper\$" "$scratch/package-files") == "$mode .$helper" ]] ||
        fail "the helper's mode in the package is not $mode"
    # What CPack staged, after packaging/DebianLayout.cmake placed it, is what the package holds.
    if need_release_build "the comparison with the staged files"; then
        local staged
        staged=$(find build/package/_CPack_Packages -mindepth 3 -maxdepth 3 -type d -path '*/DEB/*')
        [[ -n $staged && -d $staged$prefix ]] || fail "no staged package tree under build/package"
        # Its top holds the control files; the package's own files are in the folders below.
        (cd "$staged" && find . -mindepth 2 \( -type l -printf '%M %p -> %l\n' \) -o \
            \( ! -type d -printf '%M %p\n' \)) |
            sort >"$scratch/staged"
        diff -u "$scratch/staged" "$scratch/package-files" >&2 ||
            fail "the package holds other files than the build staged"
    fi

    check_control_data
    check_desktop_entry
}

# Depends names the package of every library the executables and the sound module link, and the
# tools the maintainer scripts use.
check_control_data() {
    step "control data"
    local depends program library path owner package wanted=(libcap2-bin passwd)
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    dpkg-deb -x "$deb" "$scratch/unpacked"
    ldconfig -p >"$scratch/libraries"
    for program in "${programs[@]}"; do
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
    local script
    for script in postinst postrm; do
        dpkg-deb -I "$deb" "$script" >/dev/null || fail "no $script"
    done
}

check_desktop_entry() {
    step "desktop entry"
    dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/scandeck.desktop \
        >"$scratch/scandeck.desktop"
    grep -qx 'Exec=scandeck' "$scratch/scandeck.desktop" || fail "desktop entry: Exec is not scandeck"
    grep -qx 'Icon=scandeck' "$scratch/scandeck.desktop" || fail "desktop entry: Icon is not scandeck"
    # The menu's practice entry opens a module and plays a scenario that the package installs.
    local practice file
    practice=$(sed -n '/^\[Desktop Action simulate\]/,/^\[/s/^Exec=scandeck --simulate //p' \
        "$scratch/scandeck.desktop")
    [[ -n $practice ]] || fail "desktop entry: no action that starts the simulated drive"
    for file in $practice; do
        grep -q " \.$file\$" "$scratch/contents" ||
            fail "desktop entry: the practice entry's $file is not in the package"
    done
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$scratch/scandeck.desktop" || fail "desktop entry does not validate"
    fi
}

# ---------------------------------------------------------------------------------------------
# install: dpkg and cmake --install put it all in place, its programs run, edits survive a reinstall.
phase_install() {
    step "install"
    install_package
    check_helper_rights "$helper"

    local file
    for file in "$prefix/bin/scandeck" "$helper" "$prefix/bin/scandeck-tool" "$catalogue" \
        "$prefix/lib/libscandeck-sound.so" /usr/share/applications/scandeck.desktop \
        /usr/share/icons/hicolor/scalable/apps/scandeck.svg; do
        [[ -f $file ]] || fail "$file is missing after the install"
    done
    [[ $(readlink /usr/bin/scandeck) == "$prefix/bin/scandeck" ]] || fail "/usr/bin/scandeck is no link"
    dpkg-query -W -f='${Conffiles}\n' scandeck | grep -q " $catalogue " ||
        fail "dpkg does not record $catalogue as a configuration file"

    check_installed_sound_module
    check_installed_tool
    check_installed_editor_starts
    check_reinstall_keeps_catalogue
    if need_release_build "the plain cmake --install"; then
        check_plain_install
    fi
}

# The editor loads the sound module only when it plays a sound, so it is checked here: all its
# libraries are found and it exports the player's factory, and nothing else.
check_installed_sound_module() {
    local module=$prefix/lib/libscandeck-sound.so exported
    if ldd "$module" | grep 'not found'; then
        fail "the installed sound module lacks libraries"
    fi
    exported=$(nm -D --defined-only "$module" | awk '$2 == "T" { print $3 }')
    [[ $exported == scandeck_create_sound_effects ]] ||
        fail "the sound module exports '$exported', not just scandeck_create_sound_effects"
}

check_installed_tool() {
    step "installed tool reads the installed example"
    "$prefix/bin/scandeck-tool" verify "$prefix/examples/example-module.bin" ||
        fail "scandeck-tool does not verify the example module"
    "$prefix/bin/scandeck-tool" simulate --scenario "$prefix/examples/selfscan-with-error.txt" \
        </dev/null >/dev/null || fail "scandeck-tool does not play the example scenario"
}

# The installed editor starts; it is ended after 5 s, monitoring never switched on. It runs as
# nobody, outside the group scandeck: the helper it starts as it opens cannot be executed, so no
# port of this machine is read, and the editor says why access is off.
check_installed_editor_starts() {
    step "installed editor starts (offscreen, as a user outside the group)"
    check_outsiders_cannot_run_helper
    local rc=0 user_dir=$scratch/nobody
    mkdir -p "$user_dir/runtime" "$user_dir/home"
    chmod 0711 "$scratch"
    chmod 0700 "$user_dir/runtime"
    "${as_root[@]}" chown -R nobody "$user_dir"
    (cd "$user_dir" && "${as_root[@]}" runuser -u nobody -- env HOME="$user_dir/home" \
        XDG_RUNTIME_DIR="$user_dir/runtime" QT_QPA_PLATFORM=offscreen \
        timeout --kill-after=2 5 /usr/bin/scandeck >"$scratch/editor.out" 2>&1) || rc=$?
    if [[ $rc -ne 124 ]]; then
        cat "$scratch/editor.out" >&2
        fail "the installed editor ended with status $rc before 5 s"
    fi
    echo "editor still running after 5 s: ok"
    [[ ! -s $scratch/editor.out ]] || sed 's/^/editor said: /' "$scratch/editor.out"
    check_no_helper_left
}

helpers_left() {
    local exe
    for exe in /proc/[0-9]*/exe; do
        [[ $(readlink "$exe" 2>/dev/null) == "$helper" ]] && echo "${exe//[^0-9]/}"
    done
    return 0
}
check_no_helper_left() {
    local left
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        [[ -z $(helpers_left) ]] && break
        sleep 0.2
    done
    mapfile -t left < <(helpers_left)
    if [[ ${#left[@]} -gt 0 ]]; then
        "${as_root[@]}" kill "${left[@]}"
        fail "the port helper (pid ${left[*]}) outlived the editor"
    fi
}

# A reinstall keeps the technician's catalogue and gives the new helper its rights again.
check_reinstall_keeps_catalogue() {
    step "reinstall keeps an edited catalogue"
    echo "; edited by the technician" | "${as_root[@]}" tee -a "$catalogue" >/dev/null
    "${as_root[@]}" dpkg --install "$deb" </dev/null
    tail -n 1 "$catalogue" | grep -qx '; edited by the technician' || fail "the reinstall replaced $catalogue"
    check_helper_rights "$helper"
    check_group_after_install "$gid_before"
}

# A plain cmake --install makes one self-contained folder, and a second keeps its catalogue.
check_plain_install() {
    step "plain cmake --install into a staging folder"
    local stage=$scratch/stage root
    rm -rf "$stage"
    DESTDIR=$stage cmake --install build/release >/dev/null
    root=$stage$prefix
    (cd "$root" && find . ! -type d | sort) >"$scratch/plain"
    # The package's files where a plain install puts them: packaging/DebianLayout.cmake moves
    # share/ to /usr/share and adds the link /usr/bin/scandeck.
    list_package_files
    awk '$1 !~ /^l/ { print $2 }' "$scratch/package-files" |
        sed -e "s|^\\.$prefix/|./|" -e 's|^\./usr/share/|./share/|' | sort >"$scratch/plain-expected"
    diff -u "$scratch/plain-expected" "$scratch/plain" >&2 || fail "the installed folder differs"
    [[ $(stat -c '%a' "$root/bin/scandeck-ports") == "${helper_mode#0}" ]] ||
        fail "plain install: helper not $helper_mode"
    echo "; edited" >>"$root/bin/DEDIrazud.ini"
    DESTDIR=$stage cmake --install build/release >/dev/null
    tail -n 1 "$root/bin/DEDIrazud.ini" | grep -qx '; edited' ||
        fail "a second cmake --install replaced the edited catalogue"
}

# ---------------------------------------------------------------------------------------------
# rights: only root and the group scandeck may run the helper, which has just its two capabilities.
phase_rights() {
    need_installed_package rights
    step "the port helper's rights"
    check_helper_rights "$helper"
    check_outsiders_cannot_run_helper
    echo "a user outside the group scandeck may not run the helper: ok"
    if need_release_build "the cmake --install as root"; then
        check_root_install_rights
    fi
}

# As root and not staged, the install gives the helper its rights, but its capabilities only
# where no one besides root could move or swap it.
check_root_install_rights() {
    step "plain cmake --install as root"
    make_root_only_install
    check_helper_rights "$root_only/scandeck/bin/scandeck-ports"
    local open=$scratch/open
    rm -rf "$open"
    mkdir -m 0777 "$open"
    "${as_root[@]}" cmake --install build/release --prefix "$open/scandeck" >"$scratch/open.out" 2>&1
    local open_helper=$open/scandeck/bin/scandeck-ports
    [[ $(stat -c '%a %U:%G' "$open_helper") == "$helper_rights" ]] ||
        fail "$open_helper is not $helper_rights"
    [[ -z $(getcap "$open_helper") ]] || fail "$open_helper has capabilities in a folder others may write"
    tr -s "\n " "  " <"$scratch/open.out" | grep -q "Not giving .* its capabilities" ||
        fail "the install into a folder others may write does not say why the helper has no capabilities"
    echo "in a folder others may write: no capabilities, with a warning"
    # The purge phase makes its own copy once it has changed the group.
    remove_root_only_install
}

# ---------------------------------------------------------------------------------------------
# hardening: the installed programs, and every object of the release build, are hardened.
phase_hardening() {
    need_installed_package hardening
    step "installed programs are hardened"
    local program
    for program in "${programs[@]}"; do
        check_hardened "$prefix/$program"
    done
    if need_release_build "how every object was compiled"; then
        check_objects_compiled_hardened
    fi
}

# $1 is position-independent, with full RELRO and immediate binding, no executable stack, the
# stack protector, and fortified calls. Only calls whose buffer size the compiler knows become
# __*_chk ones, so those are required of the editor and the tool, which make such calls; how
# every object was compiled is checked from the build.
check_hardened() {
    local file=$1 dynamic segments imported fortified
    dynamic=$(readelf -dW "$file")
    segments=$(readelf -lW "$file")
    imported=$(readelf --dyn-syms -W "$file" | awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }')
    readelf -hW "$file" | grep -Eq '^ *Type: +DYN ' || fail "$file is not position-independent"
    if [[ $file != *.so ]]; then
        grep -Eq '\(FLAGS_1\) .*\<PIE\>' <<<"$dynamic" || fail "$file is no PIE"
    fi
    ! grep -q '(TEXTREL)' <<<"$dynamic" || fail "$file has text relocations"
    grep -Eq '\(FLAGS\) .*\<BIND_NOW\>' <<<"$dynamic" || fail "$file is not bound at load"
    grep -Eq '^ *GNU_RELRO ' <<<"$segments" || fail "$file has no RELRO segment"
    awk '$1 == "GNU_STACK" && $7 !~ /E/ { ok = 1 } END { exit !ok }' <<<"$segments" ||
        fail "$file may run code on its stack"
    grep -qx __stack_chk_fail <<<"$imported" || fail "$file has no stack protector"
    fortified=$(grep -E '^__.+_chk$' <<<"$imported" | grep -vx __stack_chk_fail | tr '\n' ' ' || true)
    if [[ -z $fortified && ($file == */scandeck || $file == */scandeck-tool) ]]; then
        fail "$file makes no fortified call"
    fi
    echo "${file#"$prefix/"}: PIE or PIC, full RELRO, stack protector${fortified:+, $fortified}"
}

# For each kind of flag the last one given is the one that counts, so a later one may not take
# it back.
check_objects_compiled_hardened() {
    step "every object of the release build is compiled hardened"
    local commands=build/release/compile_commands.json command object objects=0
    last_of() { tr ' ' '\n' <<<"$1" | grep -E "^($2)\$" | tail -n 1 || true; }
    while IFS= read -r command; do
        object=${command##* -o }
        object=${object%% *}
        [[ $(last_of "$command" '-f(no-)?stack-protector(-[a-z]+)?') == -fstack-protector-strong ]] ||
            fail "$object is compiled without -fstack-protector-strong last"
        [[ $(last_of "$command" '-f(no-)?stack-clash-protection') == -fstack-clash-protection ]] ||
            fail "$object is compiled without -fstack-clash-protection last"
        [[ $(last_of "$command" '-[DU]_FORTIFY_SOURCE(=.*)?') == -D_FORTIFY_SOURCE=2 ]] ||
            fail "$object is compiled without -D_FORTIFY_SOURCE=2 last"
        [[ $(last_of "$command" '-f(no-)?(pic|PIC|pie|PIE)') =~ ^-f(pic|PIC|pie|PIE)$ ]] ||
            fail "$object is not compiled as position-independent code"
        objects=$((objects + 1))
    done < <(grep -oE '"command": "([^"\\]|\\.)*"' "$commands")
    ((objects > 0)) || fail "no compile commands in $commands"
    echo "$objects objects: -fstack-protector-strong -fstack-clash-protection -D_FORTIFY_SOURCE=2, PIC/PIE"
}

# ---------------------------------------------------------------------------------------------
# purge: a purge leaves only the group scandeck, and no file with capabilities to a free group number.
phase_purge() {
    need_installed_package purge
    check_purge_leaves_only_the_group
    check_install_and_purge_with_the_other_group_case
    if need_release_build "the copy made by a cmake --install"; then
        check_purge_keeps_the_number_of_a_copy
    fi
}

check_purge_leaves_only_the_group() {
    step "purge"
    local path
    dpkg-query -L scandeck >"$scratch/owned"
    "${as_root[@]}" dpkg --purge scandeck
    installed_here=0
    while read -r path; do
        [[ $path == /opt || $path == /usr || $path == /usr/* && -d $path && ! -L $path ]] && continue
        [[ ! -e $path && ! -L $path ]] || fail "$path is left after the purge"
    done <"$scratch/owned"
    [[ ! -e $prefix ]] || fail "$prefix is left after the purge"
    check_group_after_purge "$gid_installed"
    echo "the group scandeck ($gid_installed) is kept"
}

# The other case of the group: made by the package when there was none, kept otherwise. After
# the purge before it there is one in any case.
check_install_and_purge_with_the_other_group_case() {
    local other_before other_installed
    if [[ -n $gid_before ]]; then
        step "install and purge without a group scandeck before"
        "${as_root[@]}" groupdel scandeck ||
            fail "cannot remove the group scandeck for a while (is it someone's primary group?)"
        other_before=
    else
        step "install and purge with a group scandeck there before"
        other_before=$(group_number)
    fi
    installed_here=1
    "${as_root[@]}" dpkg --install "$deb" </dev/null >/dev/null
    check_group_after_install "$other_before"
    other_installed=$(group_number)
    check_helper_rights "$helper"
    "${as_root[@]}" dpkg --purge scandeck >/dev/null
    installed_here=0
    check_group_after_purge "$other_installed"
    echo "the group scandeck ($other_installed) is kept"
}

# The copy of a cmake --install as root keeps its capabilities and the group's number when the
# package goes: a purge must not free the number.
check_purge_keeps_the_number_of_a_copy() {
    step "a purge leaves no copy with capabilities to a group number that could be given again"
    make_root_only_install
    installed_here=1
    "${as_root[@]}" dpkg --install "$deb" </dev/null >/dev/null
    "${as_root[@]}" dpkg --purge scandeck >/dev/null
    installed_here=0
    check_helper_rights "$root_only/scandeck/bin/scandeck-ports"
    check_capability_groups "$root_only" /opt /usr/local /usr
    echo "the root-only copy is still root:scandeck, and no file with capabilities lost its group"
}

# ---------------------------------------------------------------------------------------------
built_here=0
if [[ -z $deb ]]; then
    step "building the package"
    deb=$(scripts/package.sh | tail -n 1)
    built_here=1
fi
[[ -f $deb ]] || fail "no package at '$deb'"
echo "package: $deb"

for phase in "${phases[@]}"; do
    if [[ " ${wanted_phases[*]} " == *" $phase "* ]]; then
        "phase_$phase"
    fi
done
echo "== package-test: all checks passed"
