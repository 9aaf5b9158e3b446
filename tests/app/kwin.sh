#!/usr/bin/env bash
# End to end under KDE Plasma's compositor, KWin, with Plasma's integration of Qt programs active
# as on a Plasma desktop (the KDE platform theme and the Breeze style): the installed program serves
# the test customers (customers.sh) and ends by "Файл", "Выход" with exit code 0, under strace; every
# call the sandbox refused is printed, and any but those it refuses by design fails the test (the
# desktop's settings are read, nothing is written). Two sessions:
#   wayland  the program native on Wayland in KWin's Wayland compositor, nested in an X screen
#            (Xvfb) that is there to be photographed; the attendant's keys come from a keyboard
#            that KWin makes for us through its EIS interface (kwin_seat.py), names are pasted and
#            boxes read through the Wayland clipboard (wl-copy, wl-paste), and KWin's own list of
#            windows (read by a KWin script) tells which window has the focus.
#   x11      the program as an X11 client of an Xvfb screen that KWin's window manager manages;
#            keys, pastes and boxes as e2e.sh does them (xkeys.sh).
# Breeze itself gives Alt no role in the menu bar; the program's menu bar takes it all the same, and
# every command here, the menu's too, is a key. Plasma 5 (Debian 12) integrates Qt 5 programs alone:
# there the program gets Qt's own theme for KDE, which reads Plasma's colours and fonts itself.
#
# Usage: kwin.sh wayland|x11 path/to/naleyka
# Run as root in a root that tools/in-root/desktop-setup made. With NALEYKA_SHOTS set to a folder,
# a screenshot of the program's main window with its receipt is left there as
# kwin-RELEASE-SESSION.png.
set -euo pipefail

session=${1:-}
case $session in
wayland | x11) ;;
*)
    echo "usage: $0 wayland|x11 path/to/naleyka" >&2
    exit 2
    ;;
esac
exe=$(realpath "$2")
title=naleyka # the boxes' caption, from the executable's name
who=kwin-$session
here=$(dirname "$(realpath "$0")")
# KWin lives on the session bus.
session_bus=1
# shellcheck source=tests/app/xsession.sh
source "$here/xsession.sh"
# shellcheck source=tests/app/trace.sh
source "$here/trace.sh"
need Xvfb xprop xwd xwdtopnm pnmtopng dbus-send localedef strace
need_python_module gi python3-gi
release=$(. /etc/os-release && echo "${VERSION_CODENAME:-unknown}")

# Plasma's major version, which its session announces: 6 on Debian 13, 5 on Debian 12. KWin itself
# tells it only on a display, so its package does.
plasma=$(dpkg-query -W -f='${Version}' kwin-common 2>/dev/null | sed -nE 's/^([0-9]+:)?([0-9]+)\..*/\2/p') ||
    true
[ -n "$plasma" ] || fail "no KWin here (kwin-common)"
# A Plasma session's environment, whose desktop name makes Qt load Plasma's platform theme, which
# picks the Breeze style. Plasma 5 has its integration for Qt 5 programs alone: a Qt 6 program
# there gets Qt's own theme for KDE, which reads Plasma's colours and fonts itself.
export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=$plasma
export XDG_SESSION_TYPE=$session XDG_SESSION_DESKTOP=KDE
# The caller's X display is none of this session's: the X11 session sets its own.
unset DISPLAY
russian_numbers

# Keys do not repeat (xsession.sh tells why): KWin on Wayland takes that from Plasma's settings,
# the X server of the X11 session from its command line.
mkdir -p "$HOME/.config"
printf '[Keyboard]\nKeyRepeat=nothing\n' >"$HOME/.config/kcminputrc"

# An X screen of 1280x1024 on a free display, which Xvfb picks and writes to a pipe; sets `screen`
# to the display's name. Nothing of it is exported: on Wayland, only KWin and the screenshot use it.
start_screen() {
    local display
    mkfifo "$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -r 3>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    read -r -t 10 display <"$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    rm "$work/display"
    screen=:$display
}

# Whether KWin answers on the session bus; with an object path, whether that object is there.
kwin_answers() {
    dbus-send --session --print-reply --dest=org.kde.KWin "${1:-/KWin}" \
        org.freedesktop.DBus.Introspectable.Introspect | grep -q "${2:-org.kde.KWin}"
}

# Whether KWin has saved the settings of its start. It writes kwinrc at once, and again some 2 s
# later (more on a busy machine), with the tiles it laid out for the screen, as a new file put in
# the old one's place. The program starts after that, as on a desktop whose session is up: its
# sandbox grants kwinrc as the file is when the program starts, so a file put in its place
# afterwards is another, which the program may not read (seen under load, on Wayland and on X11:
# its reads of kwinrc refused).
kwin_settled() { grep -qs '^\[Tiling\]\[' "$HOME/.config/kwinrc"; }
settle_kwin() {
    wait_for 300 kwin_settled ||
        fail "KWin did not save the tiles of its screen to kwinrc as its start ends: $(cat "$work/kwin.log")"
}

# Leaves a screenshot of the screen in NALEYKA_SHOTS, once: on Wayland, the X screen that KWin draws
# into; on X11, KWin's composited image (kwin_shot.py).
shot_taken=""
take_shot() {
    [ -n "${NALEYKA_SHOTS:-}" ] && [ -z "$shot_taken" ] || return 0
    local png=$NALEYKA_SHOTS/kwin-$release-$session.png
    if [ "$session" = wayland ]; then
        DISPLAY=$screen xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$png" ||
            fail "could not take a screenshot of $screen"
    else
        "$python" -B "$here/kwin_shot.py" "$png" 2>"$work/shot.log" ||
            fail "could not take a screenshot: $(cat "$work/shot.log")"
    fi
    shot_taken=1
    echo "$who: screenshot $png"
}

# The boxes read so far; the screenshot shows the second one, the receipt with the card.
boxes=0
shoot_box() {
    ((++boxes == 2)) || return 0
    take_shot
}

start_program() {
    start_traced "$work/naleyka.trace" env "${app_env[@]}" "$@" "$exe"
    tracer=${pids[-1]}
}

# Prints the calls the sandbox refused the program, once: at the end, or when the test fails, since
# a refusal may be why.
refusals_shown=""
show_refusals() {
    [ -z "$refusals_shown" ] && [ -f "$work/naleyka.trace" ] || return 0
    refusals_shown=1
    local line
    while IFS= read -r line; do
        [ -z "$line" ] || echo "$who: refused: $line"
    done < <(refusals_counted "$work/naleyka.trace")
}
trap 'show_refusals || true; end_test' EXIT

if [ "$session" = wayland ]; then
    need kwin_wayland wl-copy wl-paste
    start_screen
    # No lock screen (there is no kscreenlocker here to draw it) and no Xwayland: the program is a
    # Wayland client, and no X server is there for it to fall back to.
    kwin_wayland --x11-display "$screen" --no-lockscreen --width 1280 --height 1024 \
        >"$work/kwin.log" 2>&1 &
    pids+=($!)
    kwin_ready() {
        [ -S "$XDG_RUNTIME_DIR/wayland-0" ] &&
            kwin_answers /org/kde/KWin/EIS/RemoteDesktop connectToEIS
    }
    wait_for 300 kwin_ready || fail "kwin_wayland did not start: $(cat "$work/kwin.log")"
    settle_kwin
    export WAYLAND_DISPLAY=wayland-0
    echo "$who: $(kwin_wayland --version 2>/dev/null) on $release"

    # The keyboard and the window list (kwin_seat.py), for the whole session, spoken to through two
    # pipes: commands in, answers out.
    mkfifo "$work/seat.in" "$work/seat.out"
    "$python" -B "$here/kwin_seat.py" <"$work/seat.in" >"$work/seat.out" 2>"$work/seat.log" &
    seat=$!
    pids+=("$seat")
    exec {seat_in}>"$work/seat.in" {seat_out}<"$work/seat.out"
    answer=""
    read -r -t 30 -u "$seat_out" answer || true
    [ "$answer" = ready ] || fail "KWin gave no keyboard: $(cat "$work/seat.log")"

    # Sends a command to kwin_seat.py and prints what it answered after "ok" (with the lines
    # announced); fails on anything else.
    seat() {
        local answer line n i
        kill -0 "$seat" 2>/dev/null || fail "kwin_seat.py has ended: $(cat "$work/seat.log")"
        printf '%s\n' "$*" >&"$seat_in"
        read -r -t 60 -u "$seat_out" answer ||
            fail "kwin_seat.py did not answer $1: $(cat "$work/seat.log")"
        [[ $answer == ok* ]] || fail "kwin_seat.py: $1: $answer"
        n=${answer#ok}
        for ((i = 0; i < ${n:-0}; i++)); do
            read -r -t 10 -u "$seat_out" line || fail "kwin_seat.py broke off its list of windows"
            printf '%s\n' "$line"
        done
    }

    start_program QT_QPA_PLATFORM=wayland
    # The program's windows, one a line: id, active, pid, resource class, desktop file name, type
    # and caption, by tabs.
    windows() {
        local list
        list=$(seat windows) || return 1
        awk -F'\t' -v pid="$app" '$3 == pid' <<<"$list"
    }
    window() {
        local list
        list=$(windows) || return 1
        awk -F'\t' -v id="$1" '$1 == id' <<<"$list"
    }
    count_windows() {
        local list
        list=$(windows) || return 1
        if [ -z "$list" ]; then echo 0; else wc -l <<<"$list"; fi
    }
    main=""
    find_main() {
        main=$(windows | awk -F'\t' '$7 == "Налейка" {print $1}' | head -n1)
        [ -n "$main" ]
    }
    wait_for 300 find_main ||
        fail "the main window \"Налейка\" did not appear in KWin: $(cat "$work/naleyka.log")"
    # KWin finds a Wayland window's desktop entry (its name and icon in the task bar) by its app id.
    entry=$(window "$main" | cut -f5)
    [ -f "/usr/share/applications/$entry.desktop" ] ||
        fail "KWin found no desktop entry for the main window (its desktop file name is \"$entry\")"
    echo "$who: the main window \"Налейка\" is a Wayland window of the desktop entry $entry"
    main_active() { [ "$(window "$main" | cut -f2)" = true ]; }
    wait_for main_active || fail "the main window did not become active: $(windows)"

    key() { seat key "$@"; }
    type_text() { seat type "$1"; }
    clipboard() { wl-paste --no-newline 2>/dev/null; }

    # Pastes a text into the named field through the clipboard, as wayland.sh does: wl-copy serves
    # the clipboard until something else takes it; the field is then read back by its own Ctrl+A,
    # Ctrl+C, whose copy takes the clipboard from wl-copy, which ends.
    paste() {
        local text=$1 field=$2 copier
        clipboard_holds() { [ "$(clipboard)" = "$1" ]; }
        wl-copy --foreground "$text" >>"$work/wl-copy.log" 2>&1 &
        copier=$!
        pids+=("$copier")
        wait_for clipboard_holds "$text" ||
            fail "the clipboard did not take \"$text\": $(cat "$work/wl-copy.log")"
        key shift+Insert
        key ctrl+a ctrl+c
        copier_ended() { ! kill -0 "$copier" 2>/dev/null; }
        wait_for copier_ended ||
            fail "the $field field copied nothing after Shift+Insert of \"$text\""
        wait "$copier" || true
        wait_for clipboard_holds "$text" ||
            fail "the $field field holds \"$(clipboard)\" after Shift+Insert of \"$text\""
    }

    # Waits for the box (a window of the program other than the main one, captioned with the
    # application title, active), checks it is the only one, copies it with Ctrl+C into $work/box,
    # closes it with the given key and waits for the main window to be active again.
    read_box() {
        local close_key=$1 box="" n line
        find_box() {
            box=$(windows | awk -F'\t' -v main="$main" -v title="$title" \
                '$1 != main && $2 == "true" && $7 == title {print $1}')
            [ -n "$box" ]
        }
        wait_for find_box || fail "no box became active; the program's windows: $(windows)"
        n=$(count_windows)
        [ "$n" -eq 2 ] ||
            fail "$n windows of the program with a box open (the main one and a box expected):" \
                "$(windows)"
        shoot_box
        wl-copy --clear
        key ctrl+c
        copied() { [[ $(clipboard) == *OK* ]]; }
        wait_for copied || fail "Ctrl+C copied nothing into the clipboard"
        clipboard >"$work/box" || fail "wl-paste could not read the box's copy"
        key "$close_key"
        box_gone() { line=$(window "$box") && [ -z "$line" ]; }
        wait_for box_gone || fail "$close_key did not close the box"
        wait_for main_active ||
            fail "the main window did not become active again after $close_key: $(windows)"
        n=$(count_windows)
        [ "$n" -eq 1 ] ||
            fail "$n windows of the program after $close_key closed the box: $(windows)"
    }
else
    need kwin_x11 xdotool xclip
    start_screen
    export DISPLAY=$screen
    # Compositing as on a Plasma desktop, with KWin's screenshots open to the test.
    KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 kwin_x11 >"$work/kwin.log" 2>&1 &
    pids+=($!)
    # KWin answers on the bus once it has taken the screen and set up its workspace.
    kwin_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' && kwin_answers; }
    wait_for 300 kwin_ready || fail "kwin_x11 did not start: $(cat "$work/kwin.log")"
    settle_kwin
    echo "$who: $(kwin_x11 --version 2>/dev/null) on $release"

    start_program QT_QPA_PLATFORM=xcb
    # shellcheck source=tests/app/xkeys.sh
    source "$here/xkeys.sh"
    wait_for 300 find_main || fail "the main window did not appear: $(cat "$work/naleyka.log")"
    main_active() { [ "$(xdotool getactivewindow)" = "$main" ]; }
    wait_for main_active || fail "KWin did not make the main window active"
    # xkeys.sh's read_box, with the screenshot taken while the box is up.
    eval "x11_$(declare -f read_box)"
    read_box() {
        box_active() { [ "$(xdotool getwindowname "$(xdotool getactivewindow)")" = "$title" ]; }
        wait_for box_active || fail "no box became active"
        shoot_box
        x11_read_box "$@"
    }
fi

# shellcheck source=tests/app/customers.sh
source "$here/customers.sh"
# Alt+F4 would be KWin's to handle, not the program's: the last box is closed by the keypad's
# Enter, the one an attendant typing amounts on the keypad reaches.
serve_customers KP_Enter

# "Файл", "Выход" closes the main window, which ends the program with exit code 0: Alt opens the
# menu bar, Down the menu on its first item, Up goes round to the last one.
key Alt_L
key Down Up Return
app_ended() { ! kill -0 "$app" 2>/dev/null; }
wait_for 300 app_ended || fail "the program did not end on \"Файл\", \"Выход\""
rc=0
wait "$app" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc: $(cat "$work/naleyka.log")"
echo "$who: \"Файл\", \"Выход\" ended the program with exit code 0"
[ -z "${NALEYKA_SHOTS:-}" ] || [ -n "$shot_taken" ] || fail "no screenshot was taken"

# The trace is whole once strace has ended with the program.
tracer_ended() { ! kill -0 "$tracer" 2>/dev/null; }
wait_for tracer_ended || fail "strace did not end with the program: $(cat "$work/strace.log")"
wait "$tracer" || true
# Plasma's integration was active: the program loaded Plasma's platform theme and, through it, the
# Breeze style. Only a plugin that is loaded has its code mapped executable; of the others, Qt reads
# the metadata alone.
if [ "$plasma" -ge 6 ]; then
    for plugin in platformthemes/KDEPlasmaPlatformTheme6.so styles/breeze6.so; do
        grep -Eq "^[0-9]+ +mmap\(.*PROT_EXEC.*<[^>]*/qt6/plugins/$plugin>" "$work/naleyka.trace" ||
            fail "the program did not load $plugin"
    done
    echo "$who: the program ran with Plasma's platform theme and the Breeze style"
else
    # Qt's own theme for KDE finds Plasma's settings in the folder its session version names.
    grep -Eq '^[0-9]+ +(openat|newfstatat|statx|access)\(.*/\.config/kdeglobals"' "$work/naleyka.trace" ||
        fail "the program did not look for Plasma's settings (kdeglobals)"
    echo "$who: Plasma $plasma: the program ran with Qt's own theme for KDE, which read kdeglobals"
fi
abi=$(traced_abi "$work/naleyka.trace")
show_refusals
unexpected=$(unexpected_refusals "$work/naleyka.trace")
[ -z "$unexpected" ] || fail "the sandbox refused the program what it does not refuse by design:
$unexpected"
echo "$who: Landlock ABI $abi; $(wc -l <"$work/naleyka.trace") system calls traced," \
    "$(refused_calls "$work/naleyka.trace" | grep -c . || true) refused"
