#!/usr/bin/env bash
# The program through a screen reader's eyes: an X server (Xvfb) with a window manager (openbox), a
# private session bus with the accessibility bus on it, Qt's AT-SPI bridge switched on, and a
# pyatspi client (a11y.py) that drives the program by actions and editable text alone. The window
# tests' accessibility cases run here too, where Qt's bridge is active and passes on its events.
#
# Usage: a11y.sh path/to/naleyka path/to/tst_window_access
set -euo pipefail

if [ -z "${NALEYKA_A11Y_SESSION:-}" ]; then
    command -v dbus-run-session >/dev/null ||
        { echo "a11y: dbus-run-session is missing (tools/setup installs it)"; exit 1; }
    NALEYKA_A11Y_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi

exe=$(realpath "$1")
access_test=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
launcher=/usr/libexec/at-spi-bus-launcher
# Debian's own python3, which has the GObject bindings pyatspi needs.
python=/usr/bin/python3
for tool in Xvfb openbox xprop "$launcher" "$python"; do
    command -v "$tool" >/dev/null || { echo "a11y: $tool is missing (tools/setup installs it)"; exit 1; }
done
"$python" -c 'import pyatspi' 2>/dev/null || { echo "a11y: python3-pyatspi is missing"; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
    done
    for i in "${pids[@]}"; do
        wait "$i" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "a11y: FAIL: $*" >&2
    exit 1
}

wait_for() {
    local i
    for ((i = 0; i < 300; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# Russian number format for the program (the comma as separator), as in e2e.sh.
app_env=(LC_NUMERIC=ru_RU.UTF-8)
if ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf8'; then
    mkdir -p "$work/locale"
    localedef -i ru_RU -f UTF-8 "$work/locale/ru_RU.UTF-8" 2>/dev/null ||
        fail "cannot build the ru_RU.UTF-8 locale"
    app_env+=(LOCPATH="$work/locale")
fi
export LANG=C.UTF-8
unset LC_ALL LC_NUMERIC LANGUAGE WAYLAND_DISPLAY QT_QPA_PLATFORM QT_SCALE_FACTOR
export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
mkdir -m 700 -p "$XDG_RUNTIME_DIR" "$HOME"
# Qt's bridge starts whatever the desktop's settings say.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 display <"$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$display

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    fail "openbox did not take the screen: $(cat "$work/openbox.log")"

# The accessibility bus, announced on the session bus (org.a11y.Bus); its registry is started on
# demand by the bus itself.
"$launcher" --launch-immediately >"$work/bus.log" 2>&1 &
pids+=($!)
wait_for sh -c 'dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress' ||
    fail "the accessibility bus did not start: $(cat "$work/bus.log")"

# The boxes' announcement, seen by Qt's own event handler with the bridge active.
QT_QPA_PLATFORM=xcb "$access_test" >"$work/access.log" 2>&1 ||
    fail "tst_window_access on X11: $(cat "$work/access.log")"
grep -q '^PASS   : TestWindowAccess::alertWhenShown()' "$work/access.log" ||
    fail "alertWhenShown did not run: $(cat "$work/access.log")"
echo "a11y: tst_window_access on X11 with the bridge active: $(grep '^Totals' "$work/access.log")"

env "${app_env[@]}" "$exe" >"$work/naleyka.log" 2>&1 &
app=$!
pids+=("$app")

"$python" "$here/a11y.py" || fail "the client failed; the program said: $(cat "$work/naleyka.log")"
rc=0
wait "$app" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc: $(cat "$work/naleyka.log")"
echo "a11y: the program ended with exit code 0"
