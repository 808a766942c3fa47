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
    # Made by the technician: root never follows a link that the technician could have left.
    runuser -u "$user" -- mkdir -p "$files"
fi
# Where the files go, in the technician's words (scandeck-stick.service tells): one line for the
# Log page, folded for the closing box.
kept=$(cat "$run/files-note" 2>/dev/null || true)
[ -n "$kept" ] ||
    kept="No ScanDeck stick was found: files are kept in memory only and are lost when the PC is powered off."
kept_box=$(printf '%s\n' "$kept" | fold -s -w 64 | sed 's/ *$//')
auth=$run/Xauthority
runtime=$run/runtime

install -d -m 0755 "$run"
install -d -m 0700 -o "$user" -g "$user" "$runtime"
# The technician's home, settings and caches are in memory: nothing on the stick is read as a
# configuration (a window manager's key bindings, fonts, X resources, compose keys).
for folder in .config .cache .cache/fontconfig .local .local/share .local/state; do
    runuser -u "$user" -- mkdir -p "$home/$folder"
done
rm -f "$auth"
xauth -q -f "$auth" add "$display" . "$(mcookie)"
# xauth writes the file anew, for root alone; the technician's programs read it too.
chgrp "$user" "$auth"
chmod 0640 "$auth"

# A server that died leaves its socket and lock behind: the wait below must see the new one's.
rm -f /tmp/.X11-unix/X0 /tmp/.X0-lock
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

# The editor runs in the files folder, where its open dialog starts; --files has its save
# dialogs start there too. HOME stays in memory.
as_technician() {
    (cd "$files" && runuser -u "$user" -- env -i \
        HOME="$home" \
        XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
        XDG_DATA_HOME="$home/.local/share" XDG_STATE_HOME="$home/.local/state" \
        XDG_RUNTIME_DIR="$runtime" DISPLAY="$display" XAUTHORITY="$auth" \
        LANG=C.UTF-8 PATH=/usr/local/bin:/usr/bin:/bin "$@")
}
# When the server is gone, everything on its screen is: the service starts the session anew.
server_alive() {
    kill -0 "$server" 2>/dev/null
}
end_with_server() {
    server_alive && return 0
    echo "the X server ended: starting the session again" >&2
    exit 1
}
# Appends to the log in the files folder as the technician.
log_line() {
    as_technician sh -c 'cat >>scandeck-live.log' 2>/dev/null || true
}

# Several editors that the screen holds side by side are placed by editors.sh, with no window
# manager to stack them; one editor is shown by the window manager. Its key bindings are the
# image's: none of them starts a program. The closing box, by its title, is a dialog: shown at
# its own size in the middle, not over the whole screen.
if [ "$(as_technician /usr/lib/scandeck-live/editors.sh plan | wc -l)" -gt 1 ]; then
    echo "several editors side by side" >"$run/layout"
else
    echo "one window at a time" >"$run/layout"
    as_technician matchbox-window-manager -use_titlebar no -use_cursor yes \
        -kbdconfig /etc/matchbox/kbdconfig -force_dialogs "ScanDeck Live" &
fi

# The editor's sounds play through a sound server of the technician's. On a PC without a sound
# card that plays, the PC speaker becomes one (snd-pcsp, in place of its beeper driver).
if ! ls /dev/snd/pcmC*p >/dev/null 2>&1; then
    modprobe -r pcspkr 2>/dev/null || true
    modprobe snd-pcsp 2>/dev/null || true
    udevadm settle --timeout=5 2>/dev/null || sleep 2
fi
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

scenario=/opt/scandeck/examples/selfscan-with-error.txt
practise=false
while :; do
    end_with_server
    use_catalogue
    status=0
    # Once a boot, the memory in use with the editor up, for the log: what a bench PC needs.
    if [ ! -e "$run/memory-logged" ]; then
        touch "$run/memory-logged"
        (
            sleep 10
            used=$(awk '/^MemTotal:/ { total = $2 } /^MemAvailable:/ { free = $2 }
                END { printf "%d MiB of %d MiB", (total - free) / 1024, total / 1024 }' /proc/meminfo)
            # shellcheck disable=SC2016 # the inner shell expands them
            as_technician sh -c 'echo "memory in use with the editor up: $1" >>"$2"' sh "$used" \
                "$files/scandeck-live.log"
        ) &
    fi
    if $practise; then
        # Enlarged and centred as a lone editor is (editors.sh).
        read -r geometry scale <<PLACE
$(as_technician /usr/lib/scandeck-live/editors.sh alone)
PLACE
        if [ "$geometry" = - ]; then
            set --
        else
            set -- -geometry "$geometry"
        fi
        as_technician env QT_SCALE_FACTOR="${scale:-1}" /opt/scandeck/bin/scandeck "$@" --files "$files" \
            --note "Practice: a simulated drive plays a self-scan that ends with an error. $kept" \
            --simulate "$scenario" 2>"$run/editor.err" || status=$?
    else
        # One editor per free channel where a drive answers (editors.sh); each records its
        # polls while monitoring is on, in a file named by its start and channel, and one
        # without monitoring leaves no file.
        as_technician mkdir -p "$files/records" || true
        as_technician /usr/lib/scandeck-live/editors.sh run "$files/records" "$files" "$kept" \
            2>"$run/editor.err" || status=$?
    fi
    end_with_server
    if [ "$status" -ne 0 ]; then
        {
            echo "$(date '+%Y-%m-%d %H:%M:%S') the editor ended with status $status:"
            tail -n 20 "$run/editor.err" | sed 's/^/  /'
        } | log_line
    fi

    answer=0
    as_technician xmessage -center -title "ScanDeck Live" -xrm '*font: 10x20' \
        -xrm '*Command.internalWidth: 12' -xrm '*Command.internalHeight: 8' \
        -xrm '*message.borderWidth: 0' -xrm '*message.scrollVertical: never' \
        -xrm '*form.defaultDistance: 16' \
        -buttons "Start ScanDeck again:0,Practise on the simulated drive:2,Power off:3" \
        -default "Start ScanDeck again" \
        "ScanDeck has closed.

$kept_box" || answer=$?
    end_with_server
    case $answer in
    0) practise=false ;;
    2) practise=true ;;
    3)
        systemctl poweroff
        exit 0
        ;;
    *) sleep 5 ;; # the box could not be shown: do not start the editor again at once
    esac
done
