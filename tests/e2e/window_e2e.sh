#!/usr/bin/env bash
# The real window under Xvfb with openbox: start without arguments, hand files over with a
# second start ("--add"), convert with F5 (when asked to), quit with Alt+X (Ctrl+Q without a
# mode), then check the outputs and the saved config.ini. The runtime folder is deeper than a
# socket file's address allows, and a second start that reaches no window must say so. Also screenshot mode's two files and the uninstall window.
# "prefs" first turns on a 90 degree rotation in the Preferences window, reached from the
# keyboard through the menu bar, and checks that the converted picture is turned.
# "collide" adds a second a.tga from another folder: F5 asks once about the taken name and
# Enter takes the default answer, Rename, which writes "a (2).jpg" beside a.jpg.
# "fifo" turns b.tga into a FIFO after it was added: the run refuses it without blocking, ends,
# and the window quits as after any run.
# "many" hands over 300 more paths, one of them a name that is not UTF-8: they come in on the
# import's worker with its progress window, and every one is converted, under its own bytes.
# Skips (77) when Xvfb, openbox or xdotool (and python3 for "prefs") is missing.
#   window_e2e.sh BINARY TGA_DIR [convert|prefs|collide|fifo|many]
set -euo pipefail
binary=$(realpath "$1") tgadir=$(realpath "$2") mode=${3:-}
tools=(Xvfb openbox xdotool)
[[ $mode == prefs ]] && tools+=(python3)
source "${BASH_SOURCE%/*}/display.sh"
require_tools "${tools[@]}"
start_work
fail() {
    echo "FAIL: $*" >&2
    [[ -f $work/first.log ]] && sed 's/^/window: /' "$work/first.log" >&2
    exit 1
}

deep=$work/runtime/$(printf 'r%.0s' $(seq 120))
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$deep XDG_DATA_HOME=$work/data HOME=$work/home
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" && chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
# English windows (their titles are looked for) whatever the tester's locale.
export LC_ALL=C.UTF-8

start_display

# Inputs: Targa files in a folder of their own, so their outputs land beside them.
mkdir -p "$work/in"
cp "$tgadir/imagesharp-rgb24_top_left.tga" "$work/in/a.tga"
cp "$tgadir/kde-rgba.tga" "$work/in/b.tga"
inputs=(a.tga "$work/in/b.tga")
outputs=("$work/in/a.jpg" "$work/in/b.jpg")
if [[ $mode == prefs ]]; then
    # 200 x 32: a quarter turn shows in the size.
    cp "$tgadir/pillow-200x32_rgba_tl_rle.tga" "$work/in/c.tga"
    inputs+=(c.tga)
    outputs+=("$work/in/c.jpg")
fi
if [[ $mode == collide ]]; then
    mkdir -p "$work/again"
    cp "$tgadir/kde-rgba.tga" "$work/again/a.tga"
    inputs+=("$work/again/a.tga")
    outputs+=("$work/in/a (2).jpg")
fi

if [[ $mode == fifo ]]; then
    outputs=("$work/in/a.jpg")
fi
if [[ $mode == many ]]; then
    mkdir -p "$work/in/many"
    for i in $(seq 1000 1298); do
        ln "$work/in/a.tga" "$work/in/many/$i.tga"
        inputs+=("many/$i.tga")
        outputs+=("$work/in/$i.jpg") # into the first file's folder
    done
    latin1=$'caf\xe9'
    cp "$work/in/b.tga" "$work/in/$latin1.tga"
    inputs+=("$latin1.tga")
    outputs+=("$work/in/$latin1.jpg")
fi

"$binary" >"$work/first.log" 2>&1 &
first=$!
pids+=($first)
win=$(wait_window "$title") || fail "the main window did not appear"

# A second start without arguments ends at once with status 0 and leaves the first running.
timeout 20 "$binary" || fail "the second start did not end with 0"
kill -0 "$first" || fail "the first window ended"
# "--add" hands the files to the running window.
(cd "$work/in" && timeout 20 "$binary" --add "${inputs[@]}") || fail "--add did not end with 0"
sleep 1
if [[ $mode == fifo ]]; then
    rm "$work/in/b.tga"
    mkfifo "$work/in/b.tga"
fi

all_converted() {
    for f in "${outputs[@]}"; do [[ -f $f ]] || return 1; done
}

if [[ $mode == prefs ]]; then
    # Alt alone enters the menu bar on File; two to the right is Converter, whose last item is
    # Preferences... The window opens on General, and Transform is four rows down.
    timeout 10 xdotool windowactivate --sync "$win" key alt
    xdotool key Right Right Down Up Return
    prefs=$(wait_window "Preferences...") || fail "the Preferences window did not appear"
    # Transform's first row is the Image Rotation check box; turning it on enables Rotation
    # Type, the angle's slider and its number box. Enter in the number box presses OK.
    timeout 10 xdotool windowactivate --sync "$prefs" key Down Down Down Down Tab space
    xdotool key Tab Tab Tab ctrl+a 9 0 Return
    wait_gone "Preferences..." || fail "OK did not close the Preferences window"
fi

if [[ $mode == convert || $mode == prefs || $mode == collide || $mode == fifo || $mode == many ]]; then
    timeout 10 xdotool windowactivate --sync "$win" key F5
    if [[ $mode == collide ]]; then
        ask=$(wait_window "Output Files Exist") || fail "the taken output name was not asked about"
        timeout 10 xdotool windowactivate --sync "$ask" key Return
    fi
    for _ in $(seq 300); do
        all_converted && break
        sleep 0.1
    done
    all_converted || fail "the window did not convert every file"
    # The finished progress window closes itself or on Escape; either way the main window is next.
    sleep 1.5
    if ! xdotool getactivewindow | grep -qx "$win"; then xdotool key Escape; sleep 0.5; fi
fi

quit=alt+x
[[ -z $mode ]] && quit=ctrl+q
timeout 10 xdotool windowactivate --sync "$win" key $quit
for _ in $(seq 100); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
kill -0 "$first" 2>/dev/null && fail "$quit did not end the window"
wait "$first" || fail "the window face ended with a non-zero status"

config=$XDG_CONFIG_HOME/Velmoran/quorlin/config.ini
[[ -f $config ]] || fail "config.ini was not written"
# The first added file chose the output folder; taken without the user's choice, it stays out of
# the recent folders.
tr -d "\r" <"$config" | grep -qx "Recent Out Folders = " || fail "the automatic output folder entered the recent folders"
grep -aq "^Width = " "$config" || fail "the window size is not recorded"
# The answer was not remembered, so the next run asks again.
tr -d "\r" <"$config" | grep -qx "On Existing Output = Ask" || fail "config.ini does not ask about taken names"

if [[ $mode == prefs ]]; then
    tr -d "\r" <"$config" | grep -qx "Do Image Rotation = 1" || fail "config.ini has the rotation off"
    tr -d "\r" <"$config" | grep -qx "Image Rotation = 90" || fail "config.ini has no angle of 90"
    # Width, height and component count from the JPEG's frame header.
    size=$(python3 - "$work/in/c.jpg" <<'PY'
import sys

data = open(sys.argv[1], "rb").read()
at = 2
while at + 4 <= len(data) and data[at] == 0xFF:
    marker, length = data[at + 1], int.from_bytes(data[at + 2 : at + 4], "big")
    if 0xC0 <= marker <= 0xC2:
        height = int.from_bytes(data[at + 5 : at + 7], "big")
        width = int.from_bytes(data[at + 7 : at + 9], "big")
        print(width, height, data[at + 9])
        break
    at += 2 + length
PY
    )
    [[ $size == "32 200 3" ]] || fail "c.jpg is '$size' (width, height, components), not 32 x 200 in colour"
fi

# A window that holds the lock but does not answer: "--add" says so and ends with 2.
if command -v flock >/dev/null; then
    flock -n "$XDG_RUNTIME_DIR/$title.lock" sleep 30 &
    holder=$!
    pids+=($holder)
    sleep 0.3
    status=0
    timeout 20 "$binary" --add "$work/in/a.tga" 2>"$work/handover.err" || status=$?
    [[ $status == 2 ]] || fail "a hand-over nobody answered ended with $status, not 2"
    grep -q "cannot be reached" "$work/handover.err" || fail "a failed hand-over said nothing"
    kill "$holder" 2>/dev/null || true
fi

# Screenshot mode writes the picture and its thumbnail.
mkdir "$work/shots"
"$binary" -T "$work/shots" || fail "-T did not end with 0"
[[ -s $work/shots/quorlin1.jpg && -s $work/shots/quorlin1x.jpg ]] || fail "-T did not write both pictures"
[[ $(head -c 2 "$work/shots/quorlin1.jpg" | od -An -tx1 | tr -d ' ') == ffd8 ]] || fail "quorlin1.jpg is no JPEG"
# The uninstall window ends with 0 when it is closed, opening nothing.
"$binary" -U >"$work/uninstall.log" 2>&1 &
uninstall=$!
pids+=($uninstall)
uwin=$(wait_window "Uninstall") || fail "the uninstall window did not appear"
timeout 10 xdotool windowactivate --sync "$uwin" key Escape
for _ in $(seq 100); do kill -0 "$uninstall" 2>/dev/null || break; sleep 0.1; done
wait "$uninstall" || fail "closing the uninstall window did not end the program with 0"
echo "window face end to end: ok"
