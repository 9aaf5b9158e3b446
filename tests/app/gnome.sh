#!/usr/bin/env bash
# End to end under GNOME Shell: the program in a headless GNOME Shell, which is its own Wayland
# compositor and runs its own Xwayland, serving the customers of customers.sh in one of the two
# sessions a GNOME desktop gives a Qt program:
#   wayland  the program a native Wayland client (Qt's wayland platform);
#   x11      the program an X11 client (Qt's xcb platform) of the shell's Xwayland.
# The attendant's keys are real key events of the compositor's own: the virtual keyboard of a
# remote desktop session of Mutter's (mutter.py), which the shell treats as a keyboard plugged in,
# with its own key bindings (Alt+F4 closes the last box), and sends on to the focused window,
# Wayland or X11 alike. Names are pasted through the clipboard, set through Xwayland (xclip), which
# the shell shares with its Wayland clients; each box is read back through its Ctrl+C copy the same
# way. The shell lists its windows to its own portals and tools alone: the program's windows, and
# which one has the keyboard, are read from the accessibility bus (gnomewindows.py), and in the X11
# session from Xwayland's _NET_ACTIVE_WINDOW too. The program runs under strace; every call its
# sandbox refused it is printed, and any but those it refuses by design fails the test. With NALEYKA_SHOTS set to a folder, a screenshot of
# the receipt with the card over the main window is left there as gnome-RELEASE-SESSION.png.
#
# Usage: gnome.sh wayland|x11 path/to/naleyka
# Run as root in a root of its own (tools/stages/desktop-test): the shell runs there as the
# script's user, without logind, a display manager or the system's bus.
set -euo pipefail

session=${1:-}
case $session in
wayland | x11) ;;
*) echo "usage: $0 wayland|x11 path/to/naleyka" >&2; exit 1 ;;
esac
exe=$(realpath "${2:?usage: $0 wayland|x11 path/to/naleyka}")
title=naleyka # the application title the boxes carry, from the executable's name
who=gnome-$session
here=$(dirname "$(realpath "$0")")
session_bus=1
# shellcheck source=tests/app/xsession.sh
source "$here/xsession.sh"
# shellcheck source=tests/app/trace.sh
source "$here/trace.sh"
need gnome-shell Xwayland dbus-daemon dbus-send xclip xdotool localedef strace pgrep
need_python_module gi python3-gi
need_python_module pyatspi python3-pyatspi
# shellcheck source=/dev/null
release=$(. /etc/os-release && echo "${VERSION_CODENAME:-unknown}")

# What the test changed on the system to run the shell, put back when it ends.
seats_taken=""
x11_displays=()

# The shell's process.
shell=""

# GNOME Shell takes a folder of logind's seats as logind running, and then goes to logind for its
# session; a root has the empty folder that systemd's packages made, and no logind. The folder
# is put back when the test ends; one with seats in it means a logind that runs, on a machine this
# test is not meant for.
take_seats() {
    [ -d /run/systemd/seats ] || return 0
    rmdir /run/systemd/seats 2>/dev/null ||
        fail "logind runs here (/run/systemd/seats has seats): run this test in a root of its own"
    seats_taken=1
}

# Puts back what the test changed. A shell that crashed (as GNOME Shell does when it cannot start)
# leaves its X displays' lock files and sockets behind: the ones of displays that no process holds
# any more are removed.
end_gnome() {
    local n pid
    [ -z "$seats_taken" ] || mkdir -p /run/systemd/seats
    for n in "${x11_displays[@]}"; do
        pid=$(tr -dc 0-9 2>/dev/null <"/tmp/.X$n-lock") || continue
        [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && continue
        rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
    done
}
# Whatever fails while ending the session, the rest is still put back.
trap 'end_test || true; end_gnome' EXIT

# The address of a system bus of the test's own, on which nothing is activated: the shell asks the
# system bus for logind, accounts, power and the network, and goes without them when they are
# missing. Sets DBUS_SYSTEM_BUS_ADDRESS.
start_system_bus() {
    cat >"$work/system-bus.conf" <<EOF
<busconfig>
  <listen>unix:path=$work/system-bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
EOF
    dbus-daemon --config-file="$work/system-bus.conf" --nofork --nopidfile \
        --print-address=3 3>"$work/system-bus.address" >"$work/system-bus.log" 2>&1 &
    pids+=($!)
    wait_for test -s "$work/system-bus.address" ||
        fail "the system bus did not start: $(cat "$work/system-bus.log")"
    DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 "$work/system-bus.address")
    export DBUS_SYSTEM_BUS_ADDRESS
}

# The shell's Xwayland: the display it serves and its cookie, from its command line. The shell
# picks the first free display, and roots share the machine's abstract X sockets, so the number
# differs from run to run. Sets DISPLAY and XAUTHORITY.
find_xwayland() {
    local xwayland args i
    xwayland=$(pgrep -P "$shell" -x Xwayland) || return 1
    mapfile -d '' -t args <"/proc/$xwayland/cmdline" || return 1
    DISPLAY="" XAUTHORITY=""
    for ((i = 1; i < ${#args[@]}; i++)); do
        [[ ${args[i]} =~ ^:[0-9]+$ ]] && [ -z "$DISPLAY" ] && DISPLAY=${args[i]}
        [ "${args[i]}" = -auth ] && XAUTHORITY=${args[i + 1]:-}
    done
    [ -n "$DISPLAY" ] && [ -n "$XAUTHORITY" ] || return 1
    export DISPLAY XAUTHORITY
    # Ready once it answers. A server that takes the connection and never answers (as the shell's
    # does while the shell hangs) would hold xdotool for ever.
    timeout 5 xdotool getdisplaygeometry
}

# The shell's Wayland socket, in the runtime folder. Sets WAYLAND_DISPLAY.
find_wayland() {
    local socket
    for socket in "$XDG_RUNTIME_DIR"/wayland-*; do
        [[ -S $socket ]] && WAYLAND_DISPLAY=${socket##*/}
    done
    [ -n "${WAYLAND_DISPLAY:-}" ] && export WAYLAND_DISPLAY
}

shell_log() { tail -n 30 "$work/gnome-shell.log"; }

# Whether the shell hangs in its own start: a process of the shell's own program that it forked and
# that never went on to run another. GNOME Shell 43 (Debian 12) starts ibus-daemon with a
# child-setup function in JavaScript, which runs in the forked child; a child forked while another
# of the shell's threads held GLib's type lock waits for that lock for ever, the shell for the child,
# its Xwayland for the shell, and whatever connects to Xwayland for that (seen once in nine starts
# on two busy processors). GNOME 48 sets its children up in C.
shell_hangs_in_a_fork() {
    local child exe
    exe=$(readlink "/proc/$shell/exe") || return 1
    for child in $(pgrep -P "$shell"); do
        [ "$(readlink "/proc/$child/exe")" = "$exe" ] && return 0
    done
    return 1
}

# A headless GNOME Shell with one virtual monitor of 1280x1024, on the session's bus and a system
# bus of its own, started as GNOME starts it: its Xwayland with it, its overview shown once it has
# started (the driver waits for that). Its environment is the one a GNOME session gives programs.
# Keys do not repeat (xsession.sh tells why). A shell that hangs in its own start is started again,
# once, and the test says so.
start_gnome() {
    local try taken
    take_seats
    # Xwayland's sockets' folder, as the system makes it at boot.
    [ -d /tmp/.X11-unix ] || mkdir -m 1777 /tmp/.X11-unix
    [ "$(stat -c %a /tmp/.X11-unix)" = 1777 ] || fail "/tmp/.X11-unix is not of mode 1777"
    start_system_bus
    # The settings' service, started by the session's bus, is to keep them in the test's home, not
    # in the one the bus was started with.
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.UpdateActivationEnvironment \
        "dict:string:string:HOME,$HOME,XDG_RUNTIME_DIR,$XDG_RUNTIME_DIR" >/dev/null ||
        fail "could not give the session's bus the test's home"
    gsettings set org.gnome.desktop.peripherals.keyboard repeat false
    [ "$(gsettings get org.gnome.desktop.peripherals.keyboard repeat)" = false ] ||
        fail "could not turn the key repeat off in the session's settings"
    export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome XDG_SESSION_TYPE=wayland
    for try in 1 2; do
        unset DISPLAY XAUTHORITY WAYLAND_DISPLAY
        gnome-shell --headless --wayland --virtual-monitor 1280x1024 >>"$work/gnome-shell.log" 2>&1 &
        shell=$!
        pids+=("$shell")
        # By the clock: a try at an Xwayland that hangs takes its 5 s.
        wait_for 30s find_xwayland && break
        if [ "$try" = 2 ] || ! shell_hangs_in_a_fork; then
            fail "the shell's Xwayland did not start: $(shell_log)"
        fi
        echo "$who: the shell hangs in its start (a fork of it that never ran its program); starting it again"
        # Its displays' lock files, should it have taken any, are the cleanup's to remove.
        read -ra taken < <(sed -nE 's/.*Using public X11 display :([0-9]+), \(using :([0-9]+) .*/\1 \2/p' \
            "$work/gnome-shell.log" | tail -n1) || true
        x11_displays+=("${taken[@]}")
        pkill -KILL -P "$shell" || true
        kill -KILL "$shell" 2>/dev/null || true
        wait "$shell" 2>/dev/null || true
    done
    # The shell's displays: the one its X clients use, and the next, for its own services.
    x11_displays+=("${DISPLAY#:}" "$((${DISPLAY#:} + 1))")
    find_wayland || fail "the shell made no Wayland socket: $(shell_log)"
    shell_on_bus() {
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.GetNameOwner string:org.gnome.Shell
    }
    wait_for 300 shell_on_bus || fail "the shell did not come on the bus: $(shell_log)"
    echo "$who: $(gnome-shell --version) on $release; Wayland $WAYLAND_DISPLAY, Xwayland $DISPLAY"
}

# The session's keyboard and screenshots: mutter.py, started once, taking commands through a pipe
# and answering each through another, so that keys go in order and each call returns once its keys
# are sent.
mutter_in="" mutter_out=""
start_keyboard() {
    local answer
    mkfifo "$work/mutter.in" "$work/mutter.out"
    "$python" -B "$here/mutter.py" <"$work/mutter.in" >"$work/mutter.out" 2>"$work/mutter.log" &
    pids+=($!)
    exec {mutter_in}>"$work/mutter.in" {mutter_out}<"$work/mutter.out"
    read -r -t 30 -u "$mutter_out" answer || answer="error no answer"
    [ "$answer" = ok ] ||
        fail "no remote desktop session of the shell's: ${answer#error } $(cat "$work/mutter.log")"
}

# Sends a command to mutter.py; sets `reply` to what it found, or to its error and returns 1.
ask_mutter() {
    local answer
    reply="mutter.py ended: $(cat "$work/mutter.log")"
    # In a subshell: a pipe with no reader left ends the writer.
    (printf '%s\n' "$*" >&"$mutter_in") 2>/dev/null || return 1
    read -r -t 30 -u "$mutter_out" answer || return 1
    case $answer in
    ok) reply="" ;;
    "ok "*) reply=${answer#ok } ;;
    *)
        reply="mutter.py: $*: ${answer#error }"
        return 1
        ;;
    esac
}

mutter() { ask_mutter "$@" || fail "$reply"; }

# Presses keys (see mutter.py), then waits a little, as xkeys.sh does, for the program to take them.
key() {
    mutter key "$@"
    sleep 0.15
}

type_text() {
    mutter type "$1"
}

overview_left() { ask_mutter overview && [ "$reply" = false ]; }
overview_shown() { ask_mutter overview && [ "$reply" = true ]; }

# The program's windows (top-level), one a line: role, active and caption, by tabs.
windows() {
    "$python" -B "$here/gnomewindows.py" "$title"
}

count_windows() {
    local list
    list=$(windows) || return 1
    if [ -z "$list" ]; then echo 0; else wc -l <<<"$list"; fi
}

# The program's X11 windows (the x11 session), by Xwayland's ids.
x11_windows() {
    xdotool search --all --pid "$app" --name '' 2>/dev/null || true
}

x11_main=""
find_main() {
    windows | grep -qx $'frame\t[a-z]*\tНалейка' || return 1
    if [ "$session" = x11 ]; then
        x11_main=$(xdotool search --all --onlyvisible --pid "$app" --name '^Налейка$' | head -n1)
        [ -n "$x11_main" ] || return 1
    fi
}

# Whether the keys go to the main window: the shell shows no overview, the window is the active
# one with no box open, and in the X11 session it is Xwayland's active window.
main_focused() {
    overview_left || return 1
    [ "$(windows)" = $'frame\ttrue\tНалейка' ] || return 1
    [ "$session" = wayland ] || [ "$(xdotool getactivewindow)" = "$x11_main" ]
}

clipboard() { xclip -o -selection clipboard 2>/dev/null; }

# Starts xclip holding a text as the clipboard, in the foreground, until something else takes the
# clipboard; sets `copier` to it.
hold_clipboard() {
    printf '%s' "$1" | xclip -quiet -selection clipboard -i >>"$work/xclip.log" 2>&1 &
    copier=$!
    pids+=("$copier")
}

# Pastes a text into the named field through the clipboard. The field is then read back by its own
# Ctrl+A, Ctrl+C: the program's copy takes the clipboard from xclip, which ends, once the program
# has handled the paste, and only if the field holds something to copy.
paste() {
    local text=$1 field=$2 copier
    clipboard_holds() { [ "$(clipboard)" = "$1" ]; }
    hold_clipboard "$text"
    wait_for clipboard_holds "$text" ||
        fail "the clipboard did not take \"$text\": $(cat "$work/xclip.log")"
    key shift+Insert
    key ctrl+a ctrl+c
    copier_ended() { ! kill -0 "$copier"; }
    wait_for copier_ended || fail "the $field field copied nothing after Shift+Insert of \"$text\""
    wait_for clipboard_holds "$text" ||
        fail "the $field field holds \"$(clipboard)\" after Shift+Insert of \"$text\""
}

# The screenshot of the session: taken by the shell, of the whole screen, while the box of the
# given number (counted from the first) is open.
shot_box=2 boxes=0
shoot() {
    local file=$work/shot.png
    mutter shot "$file"
    [ "$(head -c 8 "$file" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
        fail "the shell's screenshot is not a PNG file"
    cp "$file" "$NALEYKA_SHOTS/gnome-$release-$session.png" ||
        fail "could not leave the screenshot in $NALEYKA_SHOTS"
    echo "$who: screenshot $NALEYKA_SHOTS/gnome-$release-$session.png"
}

# Fails, first leaving a screenshot of what the screen shows in NALEYKA_SHOTS, as
# gnome-RELEASE-SESSION-failed.png. The keys go on while the program is slow to answer them (as on
# a machine busy with other work, and the program under strace), so every wait on the program is
# of 30 seconds.
failed_on_screen() {
    if [ -n "${NALEYKA_SHOTS:-}" ]; then
        if ask_mutter shot "$work/failed.png"; then
            cp "$work/failed.png" "$NALEYKA_SHOTS/gnome-$release-$session-failed.png" || true
        fi
    fi
    fail "$@"
}

# Waits for the box (a window of the program other than the main one, an alert captioned with the
# application title, active), checks it is the only one, copies it with Ctrl+C into $work/box,
# closes it with the given key and waits for the main window to have the keyboard again.
read_box() {
    local close_key=$1 n box="" copier
    find_box() {
        windows | grep -qx $'alert\ttrue\t'"$title" || return 1
        [ "$session" = wayland ] && return 0
        box=$(xdotool getactivewindow) && [ "$box" != "$x11_main" ] &&
            [ "$(xdotool getwindowname "$box")" = "$title" ]
    }
    wait_for 300 find_box || failed_on_screen "no box took the keyboard; the program's windows: $(windows)"
    n=$(count_windows)
    [ "$n" -eq 2 ] || fail "$n windows of the program with a box open (the main one and one box" \
        "expected): $(windows)"
    if [ -n "${NALEYKA_SHOTS:-}" ] && ((++boxes == shot_box)); then
        shoot
    fi
    # An empty clipboard, which the box's copy takes.
    hold_clipboard ""
    key ctrl+c
    copied() { ! kill -0 "$copier" && [[ $(clipboard) == *OK* ]]; }
    wait_for 300 copied || failed_on_screen "Ctrl+C copied nothing into the clipboard"
    clipboard >"$work/box" || fail "xclip could not read the box's copy"
    key "$close_key"
    box_gone() { [ "$(count_windows)" -eq 1 ]; }
    wait_for 300 box_gone || failed_on_screen "$close_key did not close the box: $(windows)"
    wait_for 300 main_focused ||
        failed_on_screen "the main window did not get the keyboard back after $close_key: $(windows)"
}

russian_numbers
start_gnome
# The seat's keyboard is there before the program starts, as on a machine: with none, no window is
# active.
start_keyboard
wait_for 300 overview_shown || fail "the shell did not show its overview once started: ${reply:-}"

# The program, as the desktop starts it, with Qt's accessibility bridge on for the windows' list:
# native on Wayland, or an X11 client of the shell's Xwayland.
platform=wayland
[ "$session" = wayland ] || platform=xcb
start_traced "$work/naleyka.trace" env QT_QPA_PLATFORM=$platform \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "${app_env[@]}" "$exe"
tracer=${pids[-1]} # start_traced starts strace last
wait_for 300 find_main ||
    fail "the main window \"Налейка\" did not appear: $(cat "$work/naleyka.log")"
if [ "$session" = wayland ]; then
    [ -z "$(x11_windows)" ] || fail "the program made X11 windows on Qt's wayland platform"
    echo "$who: the main window \"Налейка\" is a Wayland window"
else
    echo "$who: the main window \"Налейка\" is an X11 window of Xwayland ($x11_main)"
fi

# The shell starts in its overview, where keys go to its search; Escape leaves it, as the attendant
# would leave it.
key Escape
wait_for overview_left || fail "Escape did not leave the shell's overview: ${reply:-}"
wait_for main_focused || fail "the main window did not get the keyboard: $(windows)"

# shellcheck source=tests/app/customers.sh
source "$here/customers.sh"
# The shell's own binding closes the last box: Alt+F4.
serve_customers alt+F4

# "Файл", "Выход" closes the main window, which ends the program with exit code 0: Alt opens the
# menu bar, Down the menu on its first item, Up goes round to the last one.
key Alt_L
key Down Up Return
app_ended() { ! kill -0 "$app"; }
wait_for app_ended || fail "the program did not end on \"Файл\", \"Выход\": its windows: $(windows)"
rc=0
wait "$app" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc: $(cat "$work/naleyka.log")"
echo "$who: \"Файл\", \"Выход\" ended the program with exit code 0"

# What the sandbox refused the program, once strace has written all of it.
wait "$tracer" || true
abi=$(traced_abi "$work/naleyka.trace")
count=$(refused_calls "$work/naleyka.trace" | grep -c . || true)
while IFS= read -r line; do
    [ -z "$line" ] || echo "$who: refused: $line"
done < <(refusals_counted "$work/naleyka.trace")
unexpected=$(unexpected_refusals "$work/naleyka.trace")
[ -z "$unexpected" ] || fail "the sandbox refused the program what it does not refuse by design:
$unexpected"
echo "$who: Landlock ABI $abi; $count calls refused, all by design; served in $SECONDS s"
