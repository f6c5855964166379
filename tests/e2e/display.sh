# Sourced by the window's end-to-end scripts: a private X display and window lookups.
# The script sets work (its folder), pids (an array of processes its cleanup ends) and fail.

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
