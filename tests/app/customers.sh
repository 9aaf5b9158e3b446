# The customers every end-to-end walk serves, whatever sends the keys. Sourced by a script that has
# set $title (the boxes' caption), $who and $work, and defined:
#   key K...           presses keys: each a key's name, or modifiers and a key joined by "+"
#   type_text TEXT     types TEXT into the focused field
#   paste TEXT FIELD   pastes TEXT into the focused field (named FIELD) through the clipboard
#   read_box KEY       waits for the next box, copies it with Ctrl+C into $work/box, closes it with
#                      KEY and waits for the main window to take input again
# The customers themselves, and what the program must answer them, are in customers.txt.
# shellcheck shell=bash disable=SC2154 # $title, $who and $work come from the sourcing script

customers_file=$(dirname "${BASH_SOURCE[0]}")/customers.txt

# The values of a fact of customers.txt ("card.surname", "cash.receipt"), one a line.
fact() {
    local key=${1//./\\.}
    sed -n "s/^$key //p" "$customers_file"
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
    read_box "$close_key"
    got=$(cat "$work/box"; echo x)
    got=${got%x}
    want=$(expect_box "$@"; echo x)
    want=${want%x}
    if [ "$got" != "$want" ]; then
        echo "--- expected ($what)"; printf '%s' "$want" | od -c | head -60
        echo "--- got"; printf '%s' "$got" | od -c | head -60
        fail "$what: the box's copy differs"
    fi
    echo "$who: $what: ok, closed by $close_key"
}

# From the first page: the "О программе" box, a customer with the card, the error box, and a
# customer without the card, whose receipt is closed by the given key.
serve_customers() {
    local last_close=$1 card_receipt cash_receipt
    mapfile -t card_receipt < <(fact card.receipt)
    mapfile -t cash_receipt < <(fact cash.receipt)
    ((${#card_receipt[@]} && ${#cash_receipt[@]})) || fail "no receipts in $customers_file"

    # Alt opens the menu bar on "Файл"; two steps right is "О программе", a command of its own.
    key Alt_L
    key Right Right Return
    check_box "message of the menu bar" space "Программа обслуживания клиентов налейки"

    # With the card: focus starts on "Обслуживание по дисконтной карте"; Tab, Tab reaches "Далее".
    key Tab Tab Return
    key Tab Tab Tab # "Назад", "Анулировать", then the surname field
    paste "$(fact card.surname)" surname
    key Tab
    paste "$(fact card.name)" name
    key Tab
    paste "$(fact card.patronymic)" patronymic
    key Tab Tab Return           # "Выход", "Далее": on to the grades
    key Tab Tab Tab Down         # to grade 80, then the arrow checks the next (the card's grade)
    key Tab Tab Return           # "Выход", "Далее": on to the amount
    key Tab Tab Tab              # the amount field
    type_text "$(fact card.amount)"
    key Tab Tab Return           # "Готово"
    # The receipt's last line ends in CR LF too, hence the empty line at its end.
    check_box "receipt with the card" Return "${card_receipt[@]}" ""

    # Without the card: "Анулировать" starts over, Tab lands on the first choice, Down checks the
    # other.
    key Tab Tab Return
    key Tab Down
    key Tab Tab Return           # "Далее": straight to the grades
    key Tab Tab Tab Down Down    # the third grade (the cash customer's)
    key Tab Tab Return           # to the amount
    key Tab Tab Tab
    type_text "$(fact mistyped.amount)"
    key Tab Tab Return
    check_box "error box" Escape "$(fact mistyped.error)"
    # The wizard stayed on the amount page with the text as typed: correct it and settle.
    key Tab Tab Tab              # entering the field selects its text, so typing replaces it
    type_text "$(fact cash.amount)"
    key Tab Tab Return
    check_box "receipt without the card" "$last_close" "${cash_receipt[@]}" ""
}
