# Sourced by the window's end-to-end scripts: the tools check, a scratch folder, a private X
# display and window lookups. The script defines fail (which logs to show when it fails).

# Ends the script with 77 (skipped) when one of the tools is not installed.
require_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    done
}

# Makes the script's scratch folder (work) and the list of processes it starts (pids); on exit
# the processes are ended and the folder removed, unless KEEP_WORK is set (to keep it for a look).
start_work() {
    work=$(mktemp -d)
    pids=()
    trap cleanup EXIT
}
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    chmod -R u+w "$work" 2>/dev/null || true
    [[ -n ${KEEP_WORK:-} ]] || rm -rf "$work"
}

# Starts Xvfb on a free display (it writes the number it took) with openbox, and exports DISPLAY.
start_display() {
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
    [[ -s $work/display ]] || fail "Xvfb did not start"
    DISPLAY=:$(head -n1 "$work/display")
    export DISPLAY
    openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
    sleep 0.5
}

title="Velmoran Tarvelin 2.7"

# Prints the id of the window of that name once it is mapped; fails after 30 s.
wait_window() {
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
        [[ -n $id ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# Succeeds once no window of that name is mapped; fails after 10 s.
wait_gone() {
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}
