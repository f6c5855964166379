#!/usr/bin/env bash
# The window face's start and screenshot mode with the real program under Xvfb:
# - the window opens when the runtime folder is missing or a folder stands at the lock's path
#   (the lock moves to a private folder under $TMPDIR), and a second start finds it there;
# - when no folder takes the lock the program says why on standard error and ends with 2;
# - screenshot mode ("-T") ends with 2 and a message when nothing was saved (missing or
#   read-only folder), and replaces a link named like its picture instead of writing through it;
# - config.ini with a place no screen holds and 10 MB of section lines opens a window on the
#   screen, says what was left out, and saves the fitted place back;
# - SIGTERM during a run and SIGINT end the window as Exit does (config.ini saved, no temporary
#   file left, every picture whole).
# Skips (77) when Xvfb, openbox, xdotool or python3 is missing.
#   start_e2e.sh BINARY
set -euo pipefail
binary=$(realpath "$1")
source "${BASH_SOURCE%/*}/display.sh"
require_tools Xvfb openbox xdotool python3
start_work
fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/*.log; do [[ -f $log ]] && sed "s|^|$(basename "$log"): |" "$log" >&2; done
    exit 1
}

export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data HOME=$work/home TMPDIR=$work/tmp
mkdir -p "$HOME" "$TMPDIR"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
# English windows (their titles are looked for) whatever the tester's locale.
export LC_ALL=C.UTF-8

start_display
# Opens the window, checks that a second start ends with 0 at once (it found the first), and
# quits the window with Ctrl+Q; the window must end with 0.
opens_and_is_found() {
    local what=$1
    "$binary" >"$work/window.log" 2>&1 &
    local first=$!
    pids+=($first)
    local win
    win=$(wait_window "$title") || fail "$what: the window did not open"
    timeout 20 "$binary" || fail "$what: a second start did not end with 0"
    kill -0 "$first" 2>/dev/null || fail "$what: the first window ended"
    [[ $(xdotool search --onlyvisible --name "^$title\$" | wc -l) == 1 ]] || fail "$what: the second start opened a window"
    timeout 10 xdotool windowactivate --sync "$win" key ctrl+q
    for _ in $(seq 100); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
    wait "$first" || fail "$what: the window ended with a non-zero status"
}

# The runtime folder names a missing folder.
export XDG_RUNTIME_DIR=$work/missing
opens_and_is_found "missing runtime folder"
[[ -f $TMPDIR/quorlin-$(id -u)/$title.lock ]] || fail "the lock did not move to the private folder"
[[ $(stat -c %a "$TMPDIR/quorlin-$(id -u)") == 700 ]] || fail "the private folder is open to others"

# A folder stands at the lock's path in the runtime folder.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR/$title.lock" && chmod 700 "$XDG_RUNTIME_DIR"
opens_and_is_found "folder at the lock path"

# Nothing takes the lock: the runtime folder is missing and a file stands at the private
# folder's name. No window; the reason on standard error; status 2.
export XDG_RUNTIME_DIR=$work/missing
rm -rf "$TMPDIR/quorlin-$(id -u)" && echo x >"$TMPDIR/quorlin-$(id -u)"
status=0
timeout 20 "$binary" 2>"$work/nolock.log" || status=$?
[[ $status == 2 ]] || fail "a start without a lock ended with $status, not 2"
grep -q "^quorlin: The window cannot start: .*quorlin-$(id -u).*Not a directory" "$work/nolock.log" ||
    fail "a start without a lock did not say why"
xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1 && fail "a start without a lock opened a window"
rm -f "$TMPDIR/quorlin-$(id -u)"

# config.ini with a maximised window whose place no screen holds, and 10 MB of section lines:
# the window opens within a few seconds on the screen, the log says that parts were left out,
# and the place saved back fits the screen. A leftover of a save cut short by a kill goes.
export XDG_RUNTIME_DIR=$work/runtime
config_dir=$XDG_CONFIG_HOME/Velmoran/quorlin
mkdir -p "$config_dir"
{
    printf '[General]\r\nSave Window Position = 1\r\n[Window]\r\nIsMaximized = 1\r\n'
    printf 'Width = 2147483647\r\nHeight = 2147483647\r\nX = -40000\r\nY = 40000\r\n'
    head -c 10000000 /dev/zero | tr '\0' '\n' | sed 's/^/[S]/'
} >"$config_dir/config.ini"
echo partial >"$config_dir/config.ini.Ab12Cd"
SECONDS=0
"$binary" >"$work/window.log" 2>&1 &
first=$!
pids+=($first)
win=$(wait_window "$title") || fail "the window did not open with a hostile config.ini"
((SECONDS <= 10)) || fail "the window took $SECONDS s to open with a hostile config.ini"
read -r w h x y < <(xdotool getwindowgeometry --shell "$win" | awk -F= '{v[$1]=$2} END {print v["WIDTH"], v["HEIGHT"], v["X"], v["Y"]}')
# Its inside no larger than the screen and, with the window manager's frame, nine tenths of it
# on the screen.
visible=$(((($((x + w < 1280 ? x + w : 1280)) - (x > 0 ? x : 0))) * (($((y + h < 1024 ? y + h : 1024)) - (y > 0 ? y : 0)))))
((w <= 1280 && h <= 1024 && visible * 10 >= w * h * 9)) ||
    fail "the window opened at ${w}x${h}+${x}+${y}, off the 1280x1024 screen"
timeout 10 xdotool windowactivate --sync "$win" key ctrl+q
for _ in $(seq 100); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
wait "$first" || fail "the window with a hostile config.ini ended with a non-zero status"
grep -q "^quorlin: .*config.ini: parts of the file were left out" "$work/window.log" || fail "the log does not say what was left out"
[[ ! -e $config_dir/config.ini.Ab12Cd ]] || fail "a leftover of a cut save stayed"
saved() { tr -d '\r' <"$config_dir/config.ini" | sed -n "s/^$1 = //p"; }
(($(saved Width) <= 1280 && $(saved Height) <= 1024 && $(saved X) >= 0 && $(saved Y) >= 0)) ||
    fail "config.ini has the place $(saved Width)x$(saved Height)+$(saved X)+$(saved Y) saved back"
(($(stat -c %s "$config_dir/config.ini") < 100000)) || fail "the section lines were saved back"

# SIGTERM during a run: the run stops after the files in hand, no temporary file stays, every
# picture written is whole, config.ini is saved and the window ends as Exit ends it. SIGINT on
# an idle window saves config.ini too.
export XDG_RUNTIME_DIR=$work/runtime
rm -rf "$XDG_CONFIG_HOME"
mkdir -p "$work/big"
python3 - "$work/big" <<'PY'
import struct, sys
side = 2400
header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, side, side, 24, 0x20)
row = bytes(range(256)) * (side * 3 // 256) + bytes(side * 3 % 256)
with open(f"{sys.argv[1]}/p0.tga", "wb") as f:
    f.write(header + row * side)
PY
for i in $(seq 1 11); do cp "$work/big/p0.tga" "$work/big/p$i.tga"; done
"$binary" >"$work/window.log" 2>&1 &
first=$!
pids+=($first)
win=$(wait_window "$title") || fail "the window did not open for the run"
timeout 20 "$binary" --add "$work"/big/p*.tga || fail "--add of the run's files did not end with 0"
sleep 1
timeout 10 xdotool windowactivate --sync "$win" key F5
for _ in $(seq 300); do
    compgen -G "$work/big/*.jpg" >/dev/null || compgen -G "$work/big/.quorlin-*" >/dev/null && break
    sleep 0.05
done
kill -TERM "$first"
for _ in $(seq 300); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
kill -0 "$first" 2>/dev/null && fail "SIGTERM did not end the window"
status=0
wait "$first" || status=$?
[[ $status == 0 ]] || fail "SIGTERM during a run ended the window with $status"
[[ -z $(find "$work/big" -name '.quorlin-*') ]] || fail "SIGTERM left temporary files"
[[ $(find "$work/big" -name '*.jpg' | wc -l) -lt 12 ]] || fail "the run went on after SIGTERM"
for f in "$work"/big/*.jpg; do
    [[ -e $f ]] || continue
    [[ $(tail -c 2 "$f" | od -An -tx1 | tr -d ' ') == ffd9 ]] || fail "$f is not whole"
done
config=$XDG_CONFIG_HOME/Velmoran/quorlin/config.ini
[[ -f $config ]] || fail "SIGTERM skipped the config.ini save"
rm -f "$config"
"$binary" >"$work/window.log" 2>&1 &
first=$!
pids+=($first)
wait_window "$title" >/dev/null || fail "the window did not open"
kill -INT "$first"
status=0
for _ in $(seq 100); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
wait "$first" || status=$?
[[ $status == 0 && -f $config ]] || fail "SIGINT ended the window with $status, config.ini saved: $([[ -f $config ]] && echo yes || echo no)"

# Screenshot mode: nothing saved is said and ends with 2.
shot_fails() {
    local what=$1 folder=$2 status=0
    timeout 60 "$binary" -T "$folder" 2>"$work/shot.log" || status=$?
    [[ $status == 2 ]] || fail "-T into $what ended with $status, not 2"
    grep -q "^quorlin: No screenshot was saved: $folder/" "$work/shot.log" || fail "-T into $what did not say so"
}
shot_fails "a missing folder" "$work/no-such-folder"
mkdir "$work/readonly" && chmod 555 "$work/readonly"
if [[ ! -w $work/readonly ]]; then # root writes anyway
    shot_fails "a read-only folder" "$work/readonly"
    [[ -z $(ls -A "$work/readonly") ]] || fail "-T left files in a read-only folder"
fi
# A link named like the picture is replaced; its target keeps its content.
mkdir "$work/shots"
echo "keep me" >"$work/target"
ln -s "$work/target" "$work/shots/quorlin1.jpg"
timeout 60 "$binary" -T "$work/shots" || fail "-T did not end with 0"
[[ $(cat "$work/target") == "keep me" ]] || fail "-T wrote through a link"
[[ ! -L $work/shots/quorlin1.jpg && -s $work/shots/quorlin1.jpg ]] || fail "-T did not replace the link with its picture"
[[ -z $(find "$work/shots" -name '.*' -o -name '*.jpg.*') ]] || fail "-T left temporary files"
echo "window start end to end: ok"
