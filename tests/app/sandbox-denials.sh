#!/usr/bin/env bash
# The sandbox refuses the program nothing it needs: under Xvfb with openbox and the accessibility
# bus, the program serves customers while strace -f records every system call of it and of what it
# starts, and no call that Landlock governs may be refused with the answers Landlock gives (EACCES,
# EXDEV for a rename or link into another folder, EPERM for a signal). Qt's AT-SPI bridge is on, as
# a screen reader's user runs the program, and connects to the accessibility bus once the program
# runs. Two lives of the program:
#   1. the customers of customers.sh served by keys, names pasted through the clipboard, each box
#      copied with Ctrl+C; ended by Alt+F4;
#   2. the screen reader's customer of a11y.py, through the accessibility bus alone; ended by
#      "Выход".
# The kernel's own record of Landlock's denials (audit) needs the audit system switched on for the
# whole machine, which a test does not do.
#
# Usage: sandbox-denials.sh path/to/naleyka
set -euo pipefail

here=$(dirname "$(realpath "$0")")
who=sandbox-denials
session_bus=1
# shellcheck source=tests/app/xsession.sh
source "$here/xsession.sh"
# shellcheck source=tests/app/trace.sh
source "$here/trace.sh"
exe=$(realpath "$1")
title=naleyka # the boxes' caption, from the executable's name
need Xvfb openbox xdotool xclip xprop localedef strace
need_python_module pyatspi python3-pyatspi

russian_numbers
start_x
start_a11y_bus

# 1. Keys, pastes and copies.
start_traced "$work/keys.trace" env "${app_env[@]}" "$exe"
# shellcheck source=tests/app/xkeys.sh
source "$here/xkeys.sh"
wait_for 300 find_main || fail "the main window did not appear: $(cat "$work/naleyka.log")"
wait_for sh -c "[ \"\$(xdotool getactivewindow)\" = $main ]" || xdotool windowactivate --sync "$main"
# shellcheck source=tests/app/customers.sh
source "$here/customers.sh"
serve_customers alt+F4
close_by_alt_f4

# 2. The screen reader's customer through the accessibility bus.
start_traced "$work/a11y.trace" env "${app_env[@]}" "$exe"
serve_by_a11y

# The traces must cover the program from its start: it asks the kernel for its Landlock ABI first.
for trace in "$work/keys.trace" "$work/a11y.trace"; do
    abi=$(traced_abi "$trace")
done
if [ "$abi" -eq 0 ]; then
    echo "$who: this kernel has no Landlock; nothing is restricted, nothing refused"
    exit 0
fi
refused=$(refused_calls "$work/keys.trace" "$work/a11y.trace")
[ -z "$refused" ] || fail "the sandbox refused the program:
$refused"
calls=$(cat "$work/keys.trace" "$work/a11y.trace" | wc -l)
echo "$who: Landlock ABI $abi; $calls system calls traced over both walks, none refused"
