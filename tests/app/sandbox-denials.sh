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
exe=$(realpath "$1")
title=naleyka # the boxes' caption, from the executable's name
need Xvfb openbox xdotool xclip xprop localedef strace
need_python_module pyatspi python3-pyatspi

russian_numbers
start_x
start_a11y_bus

# Starts the program under strace -f, recording into the given file. It keeps the process id the
# shell gave it, which the window search and `wait` use: it starts stopped, strace attaches to it,
# then it goes on.
start_traced() {
    local trace=$1
    sh -c 'kill -STOP $$ && exec "$@"' sh env "${app_env[@]}" "$exe" >"$work/naleyka.log" 2>&1 &
    app=$!
    pids+=("$app")
    wait_for sh -c "grep -q '^State:.*stopped' /proc/$app/status" || fail "the program did not start"
    strace -f -qq -y -o "$trace" -p "$app" 2>"$work/strace.log" &
    pids+=($!)
    wait_for sh -c "grep -Eq '^TracerPid:[[:space:]]*[1-9]' /proc/$app/status" ||
        fail "strace could not attach: $(cat "$work/strace.log")"
    kill -CONT "$app"
}

# 1. Keys, pastes and copies.
start_traced "$work/keys.trace"
# shellcheck source=tests/app/xkeys.sh
source "$here/xkeys.sh"
wait_for 300 find_main || fail "the main window did not appear: $(cat "$work/naleyka.log")"
wait_for sh -c "[ \"\$(xdotool getactivewindow)\" = $main ]" || xdotool windowactivate --sync "$main"
# shellcheck source=tests/app/customers.sh
source "$here/customers.sh"
serve_customers alt+F4
close_by_alt_f4

# 2. The screen reader's customer through the accessibility bus.
start_traced "$work/a11y.trace"
serve_by_a11y

# The traces must cover the program from its start: it asks the kernel for its Landlock ABI first.
for trace in "$work/keys.trace" "$work/a11y.trace"; do
    abi=$(sed -nE 's/^[0-9]+ +landlock_create_ruleset\(NULL, 0, [^)]*\) = (-?[0-9]+).*/\1/p' "$trace")
    [ -n "$abi" ] || fail "$(basename "$trace"): the program's start is not in the trace"
    if [ "$abi" -lt 1 ]; then
        echo "$who: this kernel has no Landlock; nothing is restricted, nothing refused"
        exit 0
    fi
    grep -Eq '^[0-9]+ +landlock_restrict_self\(.*\) = 0$' "$trace" ||
        fail "$(basename "$trace"): the program did not restrict itself"
done

# What Landlock governs: opening, making, linking, renaming and removing files, truncating them,
# running programs, ioctl on devices, TCP bind and connect, and signals. strace shows a call that
# another process's interrupted as "<... name resumed>".
governed='open|openat|openat2|creat|mkdir|mkdirat|mknod|mknodat|unlink|unlinkat|rmdir|rename|renameat|renameat2|link|linkat|symlink|symlinkat|truncate|ftruncate|execve|execveat|ioctl|bind|connect|kill|tkill|tgkill|rt_sigqueueinfo|rt_tgsigqueueinfo|pidfd_send_signal'
refused=$(grep -hE "^[0-9]+ +(<\.\.\. )?($governed)[( ].*= -1 (EACCES|EPERM|EXDEV) " \
    "$work/keys.trace" "$work/a11y.trace" || true)
[ -z "$refused" ] || fail "the sandbox refused the program:
$refused"
calls=$(cat "$work/keys.trace" "$work/a11y.trace" | wc -l)
echo "$who: Landlock ABI $abi; $calls system calls traced over both walks, none refused"
