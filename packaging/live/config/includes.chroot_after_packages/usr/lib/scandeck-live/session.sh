#!/bin/sh
# The live system's one session: the X server, a window manager that shows one program full
# screen, and the editors as the technician, an ordinary user in the group scandeck: one per free
# channel with a drive that answers (editors.sh). When the last editor closes, a box offers to
# start them again or to power off. The server runs as root (there
# is no login session to hand it the devices); everything on the screen runs as the technician.
set -eu

user=technician
home=/home/$user
run=/run/scandeck-live
display=:0
# The stick's partition, or a folder in memory when it could not be mounted.
files=$(cat "$run/files" 2>/dev/null || true)
if [ -z "$files" ] || [ ! -d "$files" ]; then
    files=$home/ScanDeck
    install -d -o "$user" -g "$user" "$files"
fi
kept="Modules, records and logs are kept on the stick, in $files."
[ "$files" = /media/SCANDECK ] ||
    kept="No ScanDeck stick partition was found: files saved in $files are lost at power-off."
auth=$run/Xauthority
runtime=$run/runtime

install -d -m 0755 "$run"
install -d -m 0700 -o "$user" -g "$user" "$runtime"
# The technician's settings and caches, in memory (see as_technician).
for folder in .config .cache .cache/fontconfig .local .local/share .local/state; do
    install -d -o "$user" -g "$user" "$home/$folder"
done
rm -f "$auth"
xauth -q -f "$auth" add "$display" . "$(mcookie)"
# xauth writes the file anew, for root alone; the technician's programs read it too.
chgrp "$user" "$auth"
chmod 0640 "$auth"

/usr/lib/xorg/Xorg "$display" vt7 -nolisten tcp -auth "$auth" -s 0 -dpms \
    -logfile "$run/Xorg.log" &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
waited=0
until [ -S /tmp/.X11-unix/X0 ]; do
    kill -0 "$server" 2>/dev/null || { echo "the X server did not start" >&2; exit 1; }
    [ "$waited" -lt 60 ] || { echo "the X server is not ready after 30 s" >&2; exit 1; }
    sleep 0.5
    waited=$((waited + 1))
done

# The editor's dialogs open in the files folder: it is the working folder, where the open dialog
# starts, and the home folder, where the save dialogs start. Qt's settings and caches stay in
# memory, so that nothing but the technician's own files lands on the stick.
as_technician() {
    (cd "$files" && runuser -u "$user" -- env -i \
        HOME="$files" \
        XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
        XDG_DATA_HOME="$home/.local/share" XDG_STATE_HOME="$home/.local/state" \
        XDG_RUNTIME_DIR="$runtime" DISPLAY="$display" XAUTHORITY="$auth" \
        LANG=C.UTF-8 PATH=/usr/local/bin:/usr/bin:/bin "$@")
}

# Several editors that the screen holds side by side are placed by editors.sh, with no window
# manager to stack them; one editor, or more than the screen holds, are shown by the window
# manager one at a time.
if as_technician /usr/lib/scandeck-live/editors.sh plan | grep -qv ' -$'; then
    echo "several editors side by side" >"$run/layout"
else
    echo "one window at a time" >"$run/layout"
    as_technician matchbox-window-manager -use_titlebar no -use_cursor yes &
fi

# The editor's sounds play through a sound server of the technician's, on a PC with a sound card
# that plays; on one without, the editor's beep sounds on the PC speaker.
if ls /dev/snd/pcmC*p >/dev/null 2>&1; then
    as_technician pulseaudio --daemonize=no --exit-idle-time=-1 --log-target=stderr \
        2>"$run/pulseaudio.log" &
fi

if [ ! -e "$run/boot-logged" ]; then
    /usr/lib/scandeck-live/boot-log.sh || true
    touch "$run/boot-logged"
fi

# The catalogue the editor reads beside itself: the stick's DEDIrazud.ini when there is one (FAT
# finds it whatever the case of its name), else the image's example. Looked at before every
# start, so that a catalogue copied onto the stick counts from the next start on.
catalogue=/opt/scandeck/bin/DEDIrazud.ini
example=$run/example-DEDIrazud.ini
[ -e "$example" ] || cp "$catalogue" "$example"
use_catalogue() {
    if [ -f "$files/DEDIrazud.ini" ]; then
        ln -sfn "$files/DEDIrazud.ini" "$catalogue"
    else
        rm -f "$catalogue"
        cp "$example" "$catalogue"
    fi
}

while :; do
    use_catalogue
    # Every editor records its polls while monitoring is on; one without monitoring leaves no
    # file.
    # Each editor's record is named by its start and its channel.
    as_technician mkdir -p "$files/records"
    status=0
    as_technician /usr/lib/scandeck-live/editors.sh run "$files/records" "$files" \
        2>"$run/editor.err" || status=$?
    if [ "$status" -ne 0 ]; then
        {
            echo "$(date '+%Y-%m-%d %H:%M:%S') the editor ended with status $status:"
            tail -n 20 "$run/editor.err" | sed 's/^/  /'
        } >>"$files/scandeck-live.log" 2>/dev/null || true
    fi

    answer=0
    as_technician xmessage -center -title "ScanDeck Live" \
        -buttons "Start ScanDeck again:0,Power off:3" -default "Start ScanDeck again" \
        "ScanDeck has closed. $kept" || answer=$?
    case $answer in
    0) ;;
    3)
        systemctl poweroff
        exit 0
        ;;
    *) sleep 5 ;; # the box could not be shown: do not start the editor again at once
    esac
done
