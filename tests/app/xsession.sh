# Sourced by the tests that run the program under a real X server: a private folder and
# environment, an Xvfb screen managed by openbox, the accessibility bus, waiting, failing and
# cleaning up. Set `who`, the name that messages start with, before sourcing it; set
# `session_bus=1` too for a test that needs a private session bus (the accessibility bus lives on
# one). The Wayland session (waylandsession.sh) builds on all of this but the X screen.
# shellcheck shell=bash disable=SC2154 # $who comes from the sourcing script

# The script runs again inside dbus-run-session, before anything is made here: the bus ends when
# the script does.
if [ -n "${session_bus:-}" ] && [ -z "${NALEYKA_SESSION_BUS:-}" ]; then
    command -v dbus-run-session >/dev/null ||
        { echo "$who: dbus-run-session is missing (tools/setup installs it)"; exit 1; }
    NALEYKA_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi

work=$(mktemp -d)
# Every process started for the test; all are ended when it ends.
pids=()

# Ends the processes started so far, the last started first, and waits for them.
stop_all() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
    done
    for i in "${pids[@]}"; do
        wait "$i" 2>/dev/null || true
    done
    pids=()
}
# Ends what the test started and removes its folder, whether the test passed, failed or was
# interrupted. A session that builds on this one ends its own processes first, then calls this.
end_test() {
    stop_all
    rm -rf "$work"
}
trap end_test EXIT

fail() {
    echo "$who: FAIL: $*" >&2
    exit 1
}

need() {
    local tool
    for tool; do
        command -v "$tool" >/dev/null || { echo "$who: $tool is missing (tools/setup installs it)"; exit 1; }
    done
}

# Debian's own python3, which has the modules Debian packages for the Python drivers (pyatspi with
# its GObject bindings, python3-xlib), whatever python3 comes first in PATH.
python=/usr/bin/python3
# Needs $python with the given module, which the given package provides.
need_python_module() {
    local module=$1 package=$2
    need "$python"
    "$python" -c "import $module" 2>/dev/null || { echo "$who: $package is missing (tools/setup installs it)"; exit 1; }
}

# Waits for a command to succeed: up to 10 s, or the given number of tenths of a second, trying it
# every tenth (a slow command's own time is not counted); or, given as "30s", for that many seconds
# by the clock, the command's own time included.
wait_for() {
    local i tenths=100 until=""
    if [[ $1 =~ ^[0-9]+$ ]]; then
        tenths=$1
        shift
    elif [[ $1 =~ ^([0-9]+)s$ ]]; then
        until=$((SECONDS + BASH_REMATCH[1]))
        tenths=0
        shift
    fi
    for ((i = 0; i < tenths || (${#until} && SECONDS < until); i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# A UTF-8 locale that every machine has, nothing of the caller's display or scaling, and a private
# runtime folder and home.
export LANG=C.UTF-8
unset LC_ALL LC_NUMERIC LANGUAGE WAYLAND_DISPLAY QT_QPA_PLATFORM QT_SCALE_FACTOR
export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"

# The program's environment, `app_env`: the Russian locale for numbers (the comma as decimal
# separator), built privately when the system lacks it. Qt reads the separator from LC_NUMERIC, and
# the C library must know the locale too or window titles lose their Cyrillic.
russian_numbers() {
    app_env=(LC_NUMERIC=ru_RU.UTF-8)
    if ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf8'; then
        mkdir -p "$work/locale"
        localedef -i ru_RU -f UTF-8 "$work/locale/ru_RU.UTF-8" 2>/dev/null ||
            fail "cannot build the ru_RU.UTF-8 locale"
        app_env+=(LOCPATH="$work/locale")
    fi
}

# An X screen of $screen_size (default 1280x1024) on a free display, which Xvfb picks and writes to
# a pipe, managed by openbox; sets DISPLAY. Every X client started afterwards ends with the server.
# The server repeats no held key, unless $x_repeat gives the delay and the interval of its repeats
# in milliseconds ("250/30"): a test's key is a press and a release sent one after the other, and a
# busy machine can hand the release on late enough for a repeat, which would take one key for
# several.
# openbox is waited for until it runs its start-up command, not only until it announces itself on
# the root window (_NET_SUPPORTING_WM_CHECK): it does that as it takes the screen, a tenth of a
# second or so before it has loaded its theme and taken in the windows already there, and a window
# mapped in between was seen never to be framed nor shown (1 start in 150, a new screen each).
start_x() {
    local size=${screen_size:-1280x1024} display repeat=(-r)
    [ -z "${x_repeat:-}" ] || repeat=(r -ardelay "${x_repeat%/*}" -arinterval "${x_repeat#*/}")
    mkfifo "$work/display"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp "${repeat[@]}" 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    read -r -t 10 display <"$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    rm "$work/display"
    export DISPLAY=:$display
    rm -f "$work/openbox-started"
    openbox --sm-disable --startup "touch $work/openbox-started" >"$work/openbox.log" 2>&1 &
    pids+=($!)
    wait_for 300 test -e "$work/openbox-started" ||
        fail "openbox did not start: $(cat "$work/openbox.log")"
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" ||
        fail "openbox did not take the screen: $(cat "$work/openbox.log")"
}

# The accessibility bus on the private session bus (org.a11y.Bus; its registry is started on
# demand by the bus itself), and Qt's AT-SPI bridge switched on whatever the desktop's settings
# say: the program as a screen reader's user runs it.
start_a11y_bus() {
    local launcher=/usr/libexec/at-spi-bus-launcher
    [ -n "${NALEYKA_SESSION_BUS:-}" ] || fail "start_a11y_bus needs session_bus=1 before sourcing"
    need "$launcher" dbus-send
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    "$launcher" --launch-immediately >"$work/bus.log" 2>&1 &
    pids+=($!)
    wait_for 300 sh -c 'dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress' ||
        fail "the accessibility bus did not start: $(cat "$work/bus.log")"
}

# The screen reader's customer (a11y.py, from the folder $here) served through the accessibility
# bus alone to the program started as $app, which must then end with exit code 0.
serve_by_a11y() {
    local rc=0
    "$python" -B "$here/a11y.py" ||
        fail "the client failed; the program said: $(cat "$work/naleyka.log")"
    wait "$app" || rc=$?
    [ "$rc" -eq 0 ] || fail "exit code $rc: $(cat "$work/naleyka.log")"
}
