#!/usr/bin/env bash
# End to end through the real executable: an X server (Xvfb) with a window manager (openbox), the
# attendant's keys as real key events (xdotool), names pasted through the clipboard (xclip), and
# each box read the way an attendant would copy it: Ctrl+C.
#
# Usage: e2e.sh path/to/naleyka [desktop-entry]
# With a desktop entry, the window's class must be the entry's StartupWMClass. NALEYKA_E2E_HOOK, a
# shell command, runs once the main window is up and before the first customer, with the program's
# process id in NALEYKA_E2E_PID; the test fails if it fails (the repository test upgrades the installed
# package there, under the running program).
set -euo pipefail

exe=$(realpath "$1")
entry=${2:-}
title=naleyka # the application title the boxes carry, from the executable's name
who=e2e
here=$(dirname "$(realpath "$0")")
# shellcheck source=tests/app/xsession.sh
source "$here/xsession.sh"
need Xvfb openbox xdotool xclip xprop localedef
russian_numbers
start_x

env "${app_env[@]}" "$exe" >"$work/naleyka.log" 2>&1 &
app=$!
pids+=("$app")

# shellcheck source=tests/app/xkeys.sh
source "$here/xkeys.sh"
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
if [ -n "${NALEYKA_E2E_HOOK:-}" ]; then
    NALEYKA_E2E_PID=$app bash -c "$NALEYKA_E2E_HOOK" || fail "NALEYKA_E2E_HOOK failed: $NALEYKA_E2E_HOOK"
    xdotool windowactivate --sync "$main"
fi

# shellcheck source=tests/app/customers.sh
source "$here/customers.sh"
serve_customers alt+F4

close_by_alt_f4
