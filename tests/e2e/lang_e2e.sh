#!/usr/bin/env bash
# The window's language under Xvfb with openbox:
# - a first start under LANG=de_DE.UTF-8 (no config.ini) shows German menus: Alt and Down open
#   the first menu, whose window is titled "Datei"; Alt, Right, Right, Down, Up and Enter open the
#   Preferences window, titled "Einstellungen..."; Ctrl+Q saves "Language = de";
# - the next start under LANG=C.UTF-8 keeps the saved German;
# - a first start under LANG=C.UTF-8 is English ("File", "Preferences...").
# Skips (77) when Xvfb, openbox or xdotool is missing.
#   lang_e2e.sh BINARY
set -euo pipefail
binary=$(realpath "$1")
source "${BASH_SOURCE%/*}/display.sh"
require_tools Xvfb openbox xdotool
start_work
fail() {
    echo "FAIL: $*" >&2
    [[ -f $work/window.log ]] && sed 's/^/window: /' "$work/window.log" >&2
    exit 1
}

export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime XDG_DATA_HOME=$work/data HOME=$work/home
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" && chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM LC_ALL LC_MESSAGES LANGUAGE

start_display

# Starts the window under the locale, checks the first menu's and the Preferences window's
# titles, and quits with Ctrl+Q.
shows() {
    local locale=$1 file_menu=$2 prefs_title=$3
    LANG=$locale "$binary" >"$work/window.log" 2>&1 &
    local first=$!
    pids+=($first)
    local win
    win=$(wait_window "$title") || fail "$locale: the window did not open"
    timeout 10 xdotool windowactivate --sync "$win" key alt
    xdotool key Down
    wait_window "$file_menu" >/dev/null || fail "$locale: no menu titled '$file_menu' opened"
    xdotool key Escape Escape
    wait_gone "$file_menu" || fail "$locale: the menu did not close"
    timeout 10 xdotool windowactivate --sync "$win" key alt
    xdotool key Right Right Down Up Return
    local prefs
    prefs=$(wait_window "$prefs_title") || fail "$locale: no window titled '$prefs_title' opened"
    timeout 10 xdotool windowactivate --sync "$prefs" key Escape
    wait_gone "$prefs_title" || fail "$locale: Escape did not close '$prefs_title'"
    timeout 10 xdotool windowactivate --sync "$win" key ctrl+q
    for _ in $(seq 100); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
    wait "$first" || fail "$locale: the window ended with a non-zero status"
}
config=$XDG_CONFIG_HOME/Velmoran/quorlin/config.ini
saved_language() { tr -d '\r' <"$config" | sed -n 's/^Language = //p'; }

shows de_DE.UTF-8 Datei "Einstellungen..."
[[ $(saved_language) == de ]] || fail "the first start saved the language '$(saved_language)', not de"
shows C.UTF-8 Datei "Einstellungen..."
rm -rf "$XDG_CONFIG_HOME"
shows C.UTF-8 File "Preferences..."
[[ $(saved_language) == en ]] || fail "a first start under C saved '$(saved_language)', not en"
echo "window languages end to end: ok"
