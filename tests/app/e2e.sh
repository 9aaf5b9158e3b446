#!/usr/bin/env bash
# End to end through the real executable: an X server (Xvfb) with a window manager (openbox), the
# attendant's keys as real key events (xdotool), names pasted through the clipboard (xclip), and
# each box read the way an attendant would copy it: Ctrl+C.
#
# Usage: e2e.sh path/to/naleyka [desktop-entry]
# With a desktop entry, the window's class must be the entry's StartupWMClass.
set -euo pipefail

exe=$(realpath "$1")
entry=${2:-}
title=naleyka # the application title the boxes carry, from the executable's name
who=e2e
# shellcheck source=tests/app/xsession.sh
source "$(dirname "$(realpath "$0")")/xsession.sh"
need Xvfb openbox xdotool xclip xprop localedef
russian_numbers
start_x

env "${app_env[@]}" "$exe" >"$work/naleyka.log" 2>&1 &
app=$!
pids+=("$app")

main=""
find_main() { main=$(xdotool search --all --onlyvisible --pid "$app" --name '^Налейка$' | head -n1) && [ -n "$main" ]; }
wait_for find_main || fail "the main window did not appear: $(cat "$work/naleyka.log")"
[ "$(xdotool getwindowname "$main")" = "Налейка" ] || fail "main window caption: $(xdotool getwindowname "$main")"
xprop -id "$main" _NET_WM_NAME | grep -q '= "Налейка"$' || fail "_NET_WM_NAME: $(xprop -id "$main" _NET_WM_NAME)"
# The icon that title bars, task bars and the Alt+Tab list show, at the sizes they use. (The
# property is read whole first: grep -q would stop xprop's long output midway.)
icon=$(xprop -id "$main" _NET_WM_ICON)
for size in 16 32 48; do
    grep -q "Icon ($size x $size)" <<<"$icon" || fail "no $size-pixel icon in the main window's _NET_WM_ICON"
done
# Desktops find the menu entry (its name and icon) of a window by the window's class.
if [ -n "$entry" ]; then
    wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
    xprop -id "$main" WM_CLASS | grep -q ", \"$wm_class\"\$" ||
        fail "StartupWMClass $wm_class is not the window's class: $(xprop -id "$main" WM_CLASS)"
    echo "e2e: the window's class is the desktop entry's StartupWMClass ($wm_class)"
fi
wait_for sh -c "[ \"\$(xdotool getactivewindow)\" = $main ]" || xdotool windowactivate --sync "$main"

key() {
    xdotool key --clearmodifiers --delay 40 "$@"
    sleep 0.15
}

# Pastes a text through the clipboard; typing Cyrillic with xdotool can lose characters.
paste() {
    printf '%s' "$1" | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
    pids+=($!)
    wait_for sh -c "[ \"\$(xclip -o -selection clipboard)\" = '$1' ]" || fail "xclip did not take \"$1\""
    key shift+Insert
}

# Waits for the box (the active window, other than the main one, captioned with the application
# title), copies it with Ctrl+C, closes it with the given key and prints what was copied.
read_box() {
    local close_key=$1 box=""
    find_box() {
        box=$(xdotool getactivewindow) && [ "$box" != "$main" ] &&
            [ "$(xdotool getwindowname "$box")" = "$title" ]
    }
    wait_for find_box || fail "no box appeared"
    grep -q 'Icon (16 x 16)' <<<"$(xprop -id "$box" _NET_WM_ICON)" || fail "the box carries no icon"
    printf '' | xclip -selection clipboard -i
    key ctrl+c
    wait_for sh -c 'xclip -o -selection clipboard | grep -q OK' || fail "Ctrl+C copied nothing"
    xclip -o -selection clipboard
    key "$close_key"
    wait_for sh -c "! xwininfo -id $box" || fail "$close_key did not close the box"
    wait_for sh -c "[ \"\$(xdotool getactivewindow)\" = $main ]" ||
        fail "the main window did not become active again"
}

# The copy form of a box whose message has the given lines: dashed lines around the caption, the
# message and the button, each line ended by CR LF.
expect_box() {
    local d=---------------------------
    printf '%s\r\n' "$d" "$title" "$d" "$@" "$d" "OK   " "$d"
}

# Reads the next box, closes it with a key and compares it with the lines of its message.
check_box() {
    local what=$1 close_key=$2 got want
    shift 2
    got=$(read_box "$close_key"; echo x)
    got=${got%x}
    want=$(expect_box "$@"; echo x)
    want=${want%x}
    if [ "$got" != "$want" ]; then
        echo "--- expected ($what)"; printf '%s' "$want" | od -c | head -60
        echo "--- got"; printf '%s' "$got" | od -c | head -60
        fail "$what"
    fi
    echo "e2e: $what: ok, closed by $close_key"
}

# Alt opens the menu bar on "Файл"; two steps right is "О программе", a command of its own.
key alt
key Right Right Return
check_box "message of the menu bar" space "Программа обслуживания клиентов налейки"

# With the card: focus starts on "Обслуживание по дисконтной карте"; Tab, Tab reaches "Далее".
key Tab Tab Return
key Tab Tab Tab # "Назад", "Анулировать", then the surname field
paste "Иванов"
key Tab
paste "Иван"
key Tab
paste "Иванович"
key Tab Tab Return           # "Выход", "Далее": on to the grades
key Tab Tab Tab Down         # to grade 80, then the arrow checks grade 92
key Tab Tab Return           # "Выход", "Далее": on to the amount
key Tab Tab Tab              # the amount field
xdotool type --delay 40 "500"
key Tab Tab Return           # "Готово"
# The receipt's last line ends in CR LF too, hence the empty line at its end.
check_box "receipt with the card" Return "Фамилия: Иванов" "Имя: Иван" "Отчество: Иванович" \
    "Оплаченная сумма: 500 руб." "Марка топлива: 92" \
    "Стоимость 1 литра со скидкой 10%: 18 руб." "Количество литров: 27" "Сдача: 14 руб." ""

# Without the card: "Анулировать" starts over, Tab lands on the first choice, Down checks the other.
key Tab Tab Return
key Tab Down
key Tab Tab Return           # "Далее": straight to the grades
key Tab Tab Tab Down Down    # grade 96
key Tab Tab Return           # to the amount
key Tab Tab Tab
xdotool type --delay 40 "1,,2"
key Tab Tab Return
check_box "error box" Escape "'1,,2' is not a valid floating point value."
# The wizard stayed on the amount page with the text as typed: correct it and settle.
key Tab Tab Tab              # entering the field selects its text, so typing replaces it
xdotool type --delay 40 "100,5"
key Tab Tab Return
check_box "receipt without the card" alt+F4 "Оплаченная сумма: 100,5 руб." "Марка топлива: 96" \
    "Стоимость 1 литра: 22 руб." "Количество литров: 4" "Сдача: 12,5 руб." ""

# Alt+F4 closes the main window, which ends the program with exit code 0.
xdotool windowactivate --sync "$main" 2>/dev/null || true
key alt+F4
for ((i = 0; i < 100; i++)); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$app" 2>/dev/null && fail "the program did not end on Alt+F4"
rc=0
wait "$app" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc: $(cat "$work/naleyka.log")"
echo "e2e: Alt+F4 ended the program with exit code 0"
