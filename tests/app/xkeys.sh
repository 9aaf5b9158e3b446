# Sourced by the tests that serve customers by keys on X11 (e2e.sh, sandbox-denials.sh), after
# xsession.sh: the attendant's keys as real key events (xdotool), names pasted through the clipboard
# (xclip), and each box read the way an attendant would copy it: Ctrl+C. They act on the program
# started as $app, whose output is in $work/naleyka.log, its main window $main (find_main sets it)
# and its boxes, captioned $title.
# shellcheck shell=bash disable=SC2154 # $app and $title come from the sourcing script

main=""
find_main() { main=$(xdotool search --all --onlyvisible --pid "$app" --name '^Налейка$' | head -n1) && [ -n "$main" ]; }

key() {
    xdotool key --clearmodifiers --delay 40 "$@"
    sleep 0.15
}

type_text() {
    xdotool type --delay 40 "$1"
}

# Pastes a text through the clipboard; typing Cyrillic with xdotool can lose characters.
paste() {
    printf '%s' "$1" | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
    pids+=($!)
    wait_for sh -c "[ \"\$(xclip -o -selection clipboard)\" = '$1' ]" || fail "xclip did not take \"$1\""
    key shift+Insert
}

# Waits for the box (the active window, other than the main one, captioned with the application
# title), copies it with Ctrl+C into $work/box, closes it with the given key and waits for the main
# window to be active again.
read_box() {
    local close_key=$1 box=""
    # shellcheck disable=SC2317 # called through wait_for
    find_box() {
        box=$(xdotool getactivewindow) && [ "$box" != "$main" ] &&
            [ "$(xdotool getwindowname "$box")" = "$title" ]
    }
    wait_for find_box || fail "no box appeared"
    grep -q 'Icon (16 x 16)' <<<"$(xprop -id "$box" _NET_WM_ICON)" || fail "the box carries no icon"
    printf '' | xclip -selection clipboard -i
    key ctrl+c
    wait_for sh -c 'xclip -o -selection clipboard | grep -q OK' || fail "Ctrl+C copied nothing"
    xclip -o -selection clipboard >"$work/box"
    key "$close_key"
    wait_for sh -c "! xwininfo -id $box" || fail "$close_key did not close the box"
    wait_for sh -c "[ \"\$(xdotool getactivewindow)\" = $main ]" ||
        fail "the main window did not become active again"
}

# Alt+F4 closes the main window, which ends the program with exit code 0.
close_by_alt_f4() {
    local i rc=0
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    key alt+F4
    for ((i = 0; i < 100; i++)); do
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app" 2>/dev/null && fail "the program did not end on Alt+F4"
    wait "$app" || rc=$?
    [ "$rc" -eq 0 ] || fail "exit code $rc: $(cat "$work/naleyka.log")"
    echo "$who: Alt+F4 ended the program with exit code 0"
}
