#!/usr/bin/env bash
# Without a session bus the program starts no other process on its way to its window. libdbus,
# asked for a bus that neither the environment nor the runtime folder names, would fork and run
# dbus-launch (when dbus-x11 is installed) and Qt would wait for it while building the window:
# seconds, or for good, with nothing printed. Under Xvfb with openbox and no session bus, as the
# end-to-end test runs, the program is traced (strace -f) from its start until its main window is
# up; no process may have been started.
#
# Usage: no-autolaunch.sh path/to/naleyka
set -euo pipefail

here=$(dirname "$(realpath "$0")")
who=no-autolaunch
# shellcheck source=tests/app/xsession.sh
source "$here/xsession.sh"
# shellcheck source=tests/app/trace.sh
source "$here/trace.sh"
exe=$(realpath "$1")
need Xvfb openbox xdotool strace
start_x
# No session bus, whatever the caller's session has; the runtime folder is the test's own.
unset DBUS_SESSION_BUS_ADDRESS

# Traced from its first call: the calls that start processes, and the program's own start.
traced_calls=fork,vfork,clone,clone3,execve
start_traced "$work/trace" "$exe"

# shellcheck source=tests/app/xkeys.sh
source "$here/xkeys.sh"
wait_for find_main || fail "the main window did not appear: $(cat "$work/naleyka.log")"
grep -q "execve(\"$exe\"" "$work/trace" || fail "the program's start is not in the trace"
# A new process is a fork, or a clone that shares no address space with its parent (threads do).
started=$(grep -E '^[0-9]+ +(fork|vfork|clone|clone3)\(' "$work/trace" | grep -v 'CLONE_THREAD' || true)
[ -z "$started" ] || fail "the program started processes without a session bus:
$started
$(grep -F 'execve(' "$work/trace")"
echo "$who: the main window appeared with no session bus, and no process was started"
