#!/usr/bin/env bash
# The program through a screen reader's eyes: an X server (Xvfb) with a window manager (openbox), a
# private session bus with the accessibility bus on it, Qt's AT-SPI bridge switched on, and a
# pyatspi client (a11y.py) that drives the program by actions and editable text alone. The window
# tests' accessibility cases run here too, where Qt's bridge is active and passes on its events.
#
# Usage: a11y.sh path/to/naleyka path/to/tst_window_access
set -euo pipefail

here=$(dirname "$(realpath "$0")")
who=a11y
session_bus=1
# shellcheck source=tests/app/xsession.sh
source "$here/xsession.sh"
exe=$(realpath "$1")
access_test=$(realpath "$2")
need Xvfb openbox xprop
need_python_module pyatspi python3-pyatspi

# Russian number format for the program (the comma as separator), as in e2e.sh.
russian_numbers
start_x
start_a11y_bus

# The boxes' announcement, seen by Qt's own event handler with the bridge active.
QT_QPA_PLATFORM=xcb "$access_test" >"$work/access.log" 2>&1 ||
    fail "tst_window_access on X11: $(cat "$work/access.log")"
for case in 'alertWhenShown()' 'boxLife(message 2)' 'boxLife(error 2)'; do
    grep -qF "PASS   : TestWindowAccess::$case" "$work/access.log" ||
        fail "$case did not run: $(cat "$work/access.log")"
done
echo "a11y: tst_window_access on X11 with the bridge active: $(grep '^Totals' "$work/access.log")"

env "${app_env[@]}" "$exe" >"$work/naleyka.log" 2>&1 &
app=$!
pids+=("$app")

serve_by_a11y
echo "a11y: the program ended with exit code 0"
