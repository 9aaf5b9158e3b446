#!/usr/bin/env bash
# End to end on a native Wayland session: the real executable as a Wayland client (Qt's wayland
# platform) of a headless sway, the attendant's keys from a virtual keyboard (wtype), names pasted
# through the Wayland clipboard (wl-copy), and each box read the way an attendant would copy it:
# Ctrl+C, read back with wl-paste. The same customers and receipts as e2e.sh under X11; the
# windows are seen in sway's tree. With NALEYKA_SHOTS set to a folder, a screenshot of each box is
# left there.
#
# Usage: wayland.sh path/to/naleyka desktop-entry
# The windows' app_id must be the desktop entry's name: Wayland desktops find a window's menu entry
# (its name and icon) by it.
set -euo pipefail

exe=$(realpath "$1")
entry=$2
title=naleyka # the application title the boxes carry, from the executable's name
app_id=$(basename "$entry" .desktop)
who=wayland
here=$(dirname "$(realpath "$0")")
# shellcheck source=tests/app/waylandsession.sh
source "$here/waylandsession.sh"
need localedef
[ -z "${NALEYKA_SHOTS:-}" ] || need grim
[ -f "$entry" ] || fail "no desktop entry $entry"
russian_numbers
start_wayland

program=$(session_copy "$exe")
start_as_user env "${app_env[@]}" QT_QPA_PLATFORM=wayland "$program" >"$work/naleyka.log" 2>&1
app=$started
app_runner=$runner

# The program's windows in sway's tree, one a line: id, focused, app_id, shell and title, by tabs.
windows() {
    as_user swaymsg -r -t get_tree |
        jq -r --argjson pid "$app" \
            '.. | objects | select(.pid? == $pid) | [.id, .focused, .app_id, .shell, .name] | @tsv'
}

# A window's line, or nothing once it is gone.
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
    main=$(windows | awk -F'\t' '$5 == "Налейка" {print $1}' | head -n1)
    [ -n "$main" ]
}
wait_for find_main || fail "the main window \"Налейка\" did not appear in sway's tree: $(cat "$work/naleyka.log")"
IFS=$'\t' read -r _ _ main_app_id main_shell _ < <(window "$main")
[ "$main_app_id" = "$app_id" ] || fail "the main window's app_id is \"$main_app_id\", not $app_id"
# A native Wayland window (this sway runs no XWayland, so there is no other kind).
[ "$main_shell" = xdg_shell ] || fail "the main window's shell is \"$main_shell\", not xdg_shell"
echo "wayland: the main window \"Налейка\" is a Wayland window with the app_id $app_id"

main_focused() { [ "$(window "$main" | cut -f2)" = true ]; }
wait_for main_focused || fail "the main window did not get the keyboard focus: $(windows)"

# Presses keys through a fresh virtual keyboard: each a key's name, or modifiers and a key joined
# by "+" (shift+Insert). The new keyboard becomes the seat's active one with a keymap of its own,
# and the focus leaves the window and enters it again; the leading pause lets the program take all
# that in before the keys come.
key() {
    local args=() k parts m
    for k; do
        IFS=+ read -ra parts <<<"$k"
        for m in "${parts[@]:0:${#parts[@]}-1}"; do args+=(-M "$m"); done
        args+=(-k "${parts[-1]}")
        for m in "${parts[@]:0:${#parts[@]}-1}"; do args+=(-m "$m"); done
    done
    as_user wtype -s 250 -d 40 "${args[@]}"
}

type_text() {
    as_user wtype -s 250 -d 40 "$1"
}

clipboard() { as_user wl-paste --no-newline 2>/dev/null; }

# Pastes a text into the named field through the clipboard, as e2e.sh does under X11. wl-copy
# serves the clipboard for as long as it runs, until something else takes it; it runs in the
# foreground here so that the cleanup knows it. The field is then read back by its own Ctrl+A,
# Ctrl+C: the program's copy takes the clipboard from wl-copy, which ends, once the program has
# handled the paste, and only if the field holds something to copy.
#
# Shift+Insert, Ctrl+A and Ctrl+C go through one keyboard. Each new keyboard makes the focus enter
# the window again, and sway then sends the clipboard as a new offer and leaves the older offers
# dead: a paste asked of a dead one gets its pipe closed, empty. A busy program takes its events in
# well behind sway, so with a keyboard of their own Ctrl+A, Ctrl+C could come in before the program
# had asked for the paste, which then read nothing. Through one keyboard the offer the paste asks
# of stays alive until the program's own Ctrl+C replaces it.
paste() {
    local text=$1 field=$2 copier
    clipboard_holds() { [ "$(clipboard)" = "$1" ]; }
    start_as_user wl-copy --foreground "$text" >>"$work/wl-copy.log" 2>&1
    copier=$started
    wait_for clipboard_holds "$text" ||
        fail "the clipboard did not take \"$text\": $(cat "$work/wl-copy.log")"
    key shift+Insert ctrl+a ctrl+c
    copier_ended() { ! group_running "$copier"; }
    wait_for copier_ended || fail "the $field field copied nothing after Shift+Insert of \"$text\""
    wait_for clipboard_holds "$text" ||
        fail "the $field field holds \"$(clipboard)\" after Shift+Insert of \"$text\""
}

# Waits for the box (a window of the program other than the main one, captioned with the
# application title, with the focus), checks it is the only one, copies it with Ctrl+C into
# $work/box, closes it with the given key and waits for the main window to have the focus again.
read_box() {
    local close_key=$1 box="" n line box_app_id
    find_box() {
        box=$(windows | awk -F'\t' -v main="$main" -v title="$title" \
            '$1 != main && $2 == "true" && $5 == title {print $1}')
        [ -n "$box" ]
    }
    wait_for find_box || fail "no box took the focus; the program's windows: $(windows)"
    n=$(count_windows)
    [ "$n" -eq 2 ] || fail "$n windows of the program with a box open (the main one and one box expected): $(windows)"
    line=$(window "$box")
    box_app_id=$(cut -f3 <<<"$line")
    [ "$box_app_id" = "$app_id" ] || fail "the box's app_id is \"$box_app_id\", not $app_id"
    if [ -n "${NALEYKA_SHOTS:-}" ]; then
        as_user grim "$work/shot.png"
        cp "$work/shot.png" "$NALEYKA_SHOTS/wayland-box-$((++shots)).png"
    fi
    as_user wl-copy --clear
    key ctrl+c
    copied() { [[ $(clipboard) == *OK* ]]; }
    wait_for copied || fail "Ctrl+C copied nothing into the clipboard"
    clipboard >"$work/box" || fail "wl-paste could not read the box's copy"
    key "$close_key"
    box_gone() { line=$(window "$box") && [ -z "$line" ]; }
    wait_for box_gone || fail "$close_key did not close the box"
    wait_for main_focused || fail "the main window did not get the focus back after $close_key: $(windows)"
    n=$(count_windows)
    [ "$n" -eq 1 ] || fail "$n windows of the program after $close_key closed the box: $(windows)"
}
shots=0

# shellcheck source=tests/app/customers.sh
source "$here/customers.sh"
# Alt+F4 closes windows only where the desktop binds it (this sway binds no keys), so the last box
# is closed by the keypad's Enter, the one an attendant typing amounts on the keypad reaches.
serve_customers KP_Enter

# "Файл", "Выход" closes the main window, which ends the program with exit code 0: Alt opens the
# menu bar, Down the menu on its first item, Up goes round to the last one.
key Alt_L
key Down Up Return
app_ended() { ! group_running "$app"; }
wait_for app_ended || fail "the program did not end on \"Файл\", \"Выход\": its windows: $(windows)"
rc=0
wait "$app_runner" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc: $(cat "$work/naleyka.log")"
echo "wayland: \"Файл\", \"Выход\" ended the program with exit code 0"
