#!/usr/bin/env bash
# Keys held down, end to end, under an X server that repeats them as a desktop does (Xvfb with
# openbox; the keys real key events from xdotool, held for a second, some thirty repeats): a letter
# held in a name field repeats there, as in any text field; Enter held on "Готово" opens one
# receipt, which its repeats leave open; Enter held to close the receipt closes it, and its repeats
# open nothing more; Space held on "Готово" opens one receipt, which they leave open too.
#
# Usage: held-keys.sh path/to/naleyka
set -euo pipefail

exe=$(realpath "$1")
title=naleyka # the application title the boxes carry, from the executable's name
who=held_keys
here=$(dirname "$(realpath "$0")")
# Held keys repeat after a quarter of a second, then every 30 ms.
x_repeat=250/30
# shellcheck source=tests/app/xsession.sh
source "$here/xsession.sh"
need Xvfb openbox xdotool xclip xwininfo localedef
russian_numbers
start_x

env "${app_env[@]}" "$exe" >"$work/naleyka.log" 2>&1 &
app=$!
pids+=("$app")

# shellcheck source=tests/app/xkeys.sh
source "$here/xkeys.sh"
# shellcheck source=tests/app/customers.sh
source "$here/customers.sh"
wait_for find_main || fail "the main window did not appear: $(cat "$work/naleyka.log")"
wait_for sh -c "[ \"\$(xdotool getactivewindow)\" = $main ]" || xdotool windowactivate --sync "$main"

# Holds a key down for a second.
hold() {
    xdotool keydown "$1"
    sleep 1
    xdotool keyup "$1"
}

clipboard() { xclip -o -selection clipboard 2>/dev/null; }

# An empty clipboard, which a copy takes.
empty_clipboard() { printf '' | xclip -selection clipboard -i >/dev/null 2>&1; }
# (A pattern.)
# shellcheck disable=SC2053
clipboard_holds() { [[ $(clipboard) == $1 ]]; }

# What the focused field holds, by its own Ctrl+A, Ctrl+C, into `text`. The program takes the keys
# in the order sent, so once the copy is there it has taken every repeat sent before it.
field_text() {
    empty_clipboard
    key ctrl+a ctrl+c
    wait_for clipboard_holds '?*' || return 1
    text=$(clipboard)
}

# The program's boxes on the screen, by window id, one a line.
boxes() {
    xdotool search --all --onlyvisible --pid "$app" --name "^$title\$" 2>/dev/null || true
}

# The key ($1) held on "Готово" left one box open, the receipt it opened first: its Ctrl+C copy is
# the card's receipt, and no other box is there.
mapfile -t receipt < <(fact card.receipt)
want=$(expect_box "${receipt[@]}" ""; echo x)
want=${want%x}
one_receipt() {
    empty_clipboard
    key ctrl+c
    wait_for clipboard_holds '*OK*' ||
        fail "Ctrl+C copied nothing after $1 was held on \"Готово\": the boxes open: $(boxes | wc -l)"
    got=$(clipboard; echo x)
    got=${got%x}
    [ "$got" = "$want" ] || fail "the box open after $1 was held on \"Готово\" is not the receipt: $got"
    [ "$(boxes)" = "$first" ] ||
        fail "$1 held on \"Готово\" left other boxes than the receipt it opened ($first): $(boxes | tr '\n' ' ')"
}

# With the card to the names page, into the surname field.
key Tab Tab Return
key Tab Tab Tab

# The server repeats a held key here: a letter held in the field is typed again and again.
type_text I
hold v
field_text || fail "the surname field copied nothing"
if [[ ! $text =~ ^Iv+$ ]] || [ "${#text}" -lt 3 ]; then
    fail "a held v did not repeat in the surname field: it holds \"$text\" (the X server repeats no held key)"
fi
echo "$who: a v held for a second in the surname field: \"$text\" (${#text} characters)"

# The rest of the card's customer, as customers.sh serves it, up to "Готово".
key ctrl+a
paste "$(fact card.surname)"
key Tab
paste "$(fact card.name)"
key Tab
paste "$(fact card.patronymic)"
key Tab Tab Return
key Tab Tab Tab Down
key Tab Tab Return
key Tab Tab Tab
type_text "$(fact card.amount)"

# Enter held on "Готово": the press opens the receipt, and the box that is open once the key is up
# and every repeat taken is that same receipt.
key Tab Tab
xdotool keydown Return
first=""
opened() {
    first=$(boxes | head -n1)
    [ -n "$first" ]
}
wait_for opened || { xdotool keyup Return; fail "Enter held on \"Готово\" opened no box"; }
sleep 1
xdotool keyup Return
one_receipt "Enter"
echo "$who: Enter held for a second on \"Готово\": one receipt ($first), open and copied"

# Enter held to close it: the receipt goes, and nothing comes in its place. Then "О программе"
# from the menu bar: once its box has copied itself, the program has taken every repeat before,
# and it must be the one box open.
hold Return
wait_for sh -c "! xwininfo -id $first" || fail "Enter held in the receipt did not close it"
wait_for sh -c "[ \"\$(xdotool getactivewindow)\" = $main ]" ||
    fail "the main window did not become active again after the receipt was closed"
key Alt_L
key Right Right Return
check_box "Enter held in the receipt, then the message of the menu bar" Escape \
    "Программа обслуживания клиентов налейки"
[ -z "$(boxes)" ] || fail "a box is open after the message of the menu bar was closed: $(boxes | tr '\n' ' ')"

# Space held on "Готово", the focus back there: the button clicks as the key is released, once,
# whatever the repeats; the receipt it opens stays open and is the one box.
xdotool keydown space
sleep 1
xdotool keyup space
wait_for opened || fail "Space held on \"Готово\" opened no box"
sleep 0.5
one_receipt "Space"
key Escape
wait_for sh -c "! xwininfo -id $first" || fail "Escape did not close the receipt that Space opened"
echo "$who: Space held for a second on \"Готово\": one receipt ($first), open and copied"
close_by_alt_f4
