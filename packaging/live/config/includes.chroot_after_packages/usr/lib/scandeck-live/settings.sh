#!/bin/sh
# Applies the bench's settings before the session starts: the time zone, whether the PC's clock
# keeps local time (as Windows keeps it, the default) or UTC, and the keyboard layouts. They come
# from SETTINGS.TXT in the technician's files folder, and the boot menu's scandeck.timezone=,
# scandeck.clock=, scandeck.keyboard= and scandeck.switch= override them. Every value is checked
# against what the image knows (its tz database, its keyboard data); a wrong one is ignored and
# noted for the boot log. The PC's clock is only read: the system's clock is set from it.
set -eu

run=/run/scandeck-live
files=$(cat "$run/files" 2>/dev/null || true)
notes=$run/settings
zoneinfo=/usr/share/zoneinfo
layouts=/usr/share/X11/xkb/rules/base.lst
mkdir -p "$run"
: >"$notes"

note() { printf '%.200s\n' "$*" >>"$notes"; }

timezone=UTC clock=local keyboard=us switch=alt+shift

# A name of the tz database; no dots, so that it cannot lead out of it.
valid_timezone() {
    printf '%s\n' "$1" | grep -Eqx '[A-Za-z][A-Za-z0-9_+-]*(/[A-Za-z0-9_+-]+)*' &&
        [ -f "$zoneinfo/$1" ]
}
# A layout name of the keyboard data (the "! layout" part of its rules list).
valid_layout() {
    printf '%s\n' "$1" | grep -Eqx '[a-z][a-z0-9_]{1,15}' &&
        awk -v name="$1" '/^!/ { part = $2; next } part == "layout" && $1 == name { found = 1 }
            END { exit !found }' "$layouts"
}
valid_keyboard() {
    case $1 in
    *,*,*) return 1 ;;
    *,*) valid_layout "${1%,*}" && valid_layout "${1#*,}" ;;
    *) valid_layout "$1" ;;
    esac
}

lower() { printf '%s\n' "$1" | tr '[:upper:]' '[:lower:]'; }

# usage: take SOURCE NAME VALUE
take() {
    case $2 in
    timezone)
        if valid_timezone "$3"; then timezone=$3; else note "$1: no such time zone \"$3\""; fi ;;
    clock)
        case $(lower "$3") in
        local | utc) clock=$(lower "$3") ;;
        *) note "$1: the clock is local or utc, not \"$3\"" ;;
        esac ;;
    keyboard)
        if valid_keyboard "$3"; then keyboard=$3; else note "$1: no such keyboard layout \"$3\""; fi ;;
    switch)
        case $(lower "$3") in
        alt+shift | ctrl+shift | win+space | capslock) switch=$(lower "$3") ;;
        *) note "$1: the switch key is alt+shift, ctrl+shift, win+space or capslock, not \"$3\"" ;;
        esac ;;
    *) note "$1: no setting \"$2\"" ;;
    esac
}

if [ -n "$files" ] && [ -f "$files/SETTINGS.TXT" ]; then
    # name=value lines; Notepad's line ends, blanks and notes (; or #) do not count.
    tr -d '\r' <"$files/SETTINGS.TXT" | head -c 65536 | awk '
        { sub(/^[ \t]+/, ""); sub(/[ \t]+$/, "") }
        /^$/ || /^[;#]/ { next }
        { eq = index($0, "=") }
        eq == 0 { printf "%d\t?\t%s\n", NR, $0; next }
        { name = tolower(substr($0, 1, eq - 1)); value = substr($0, eq + 1)
          sub(/[ \t]+$/, "", name); sub(/^[ \t]+/, "", value)
          printf "%d\t%s\t%s\n", NR, name, value }' >"$run/settings.lines"
    while IFS="$(printf '\t')" read -r line name value; do
        if [ "$name" = "?" ]; then
            note "SETTINGS.TXT line $line: not a name=value line"
        else
            take "SETTINGS.TXT line $line" "$name" "$value"
        fi
    done <"$run/settings.lines"
    rm -f "$run/settings.lines"
fi
read -r cmdline </proc/cmdline || cmdline=""
for word in $cmdline; do
    case $word in
    scandeck.*=*)
        name=${word#scandeck.}
        take "boot menu" "${name%%=*}" "${word#*=}" ;;
    esac
done

ln -sfn "$zoneinfo/$timezone" /etc/localtime
echo "$timezone" >/etc/timezone

# The kernel read the PC's clock as UTC when it started. A clock in local time is read again and
# taken as the time of the zone; the PC's clock itself is left as it is.
rtc=/sys/class/rtc/rtc0
if [ "$clock" = local ] && [ -r "$rtc/date" ] && [ -r "$rtc/time" ]; then
    if now=$(TZ=$timezone date -d "$(cat "$rtc/date") $(cat "$rtc/time")" +%s 2>/dev/null); then
        date -s "@$now" >/dev/null
    else
        note "the PC's clock could not be read"
    fi
fi
if [ "$clock" = local ]; then adjtime=LOCAL; else adjtime=UTC; fi
printf '0.0 0 0.0\n0\n%s\n' "$adjtime" >/etc/adjtime

case $switch in
alt+shift) option=grp:alt_shift_toggle ;;
ctrl+shift) option=grp:ctrl_shift_toggle ;;
win+space) option=grp:win_space_toggle ;;
capslock) option=grp:caps_toggle ;;
esac
[ "${keyboard#*,}" != "$keyboard" ] || option=""
mkdir -p /etc/X11/xorg.conf.d
cat >/etc/X11/xorg.conf.d/00-scandeck-keyboard.conf <<CONF
Section "InputClass"
    Identifier "ScanDeck keyboard"
    MatchIsKeyboard "on"
    Option "XkbLayout" "$keyboard"
    Option "XkbOptions" "$option"
EndSection
CONF

switching=""
[ -z "$option" ] || switching=", $switch switches"
if [ "$clock" = local ]; then kept="local time"; else kept=UTC; fi
{
    echo "settings: time zone $timezone, the PC's clock in $kept, keyboard $keyboard$switching"
    cat "$notes"
} >"$notes.new"
mv "$notes.new" "$notes"
