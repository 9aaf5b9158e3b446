#!/usr/bin/env bash
# A storm on the real program, meant for the sanitizer build: a seeded random stream of keys,
# pastes and clicks sent through the X server (XTest) to whichever of the program's windows is
# active, under Xvfb with openbox, with the accessibility bus running, Qt's accessibility on and a
# listener for focus events, as whenever a screen reader runs. The storm (the Python package
# tests/app/storm/) checks after every event: the program ends only through a close, with status 0
# and no sanitizer report (a closed program is started again and the storm goes on); one box at
# most, the active window, with the keyboard focus on its button; the main window active again
# once a box closes, with the focus back in it; each box's Ctrl+C copy in the box form; and, every
# 250 events and at the end, Cancel and one customer give the exact receipt, and the memory stays
# flat. A failing list is shrunk (ddmin) and printed so that it replays.
#
# Usage: storm.sh path/to/naleyka [SEED...]
#   SEED...                  a storm of each seed on a freshly started program; without any, one
#                            of a random seed (printed)
#   STORM_SEED=N             a storm of that seed alone (it replays exactly)
#   STORM_EVENTS=N           events of each storm (default 800); STORM_SECONDS=S: as many as S s take
#   STORM_REPLAY=LIST        the events of LIST instead (a JSON file, or the JSON text itself)
#   STORM_SHRINK_SECONDS=S   time for shrinking a failure (default 300; 0: none)
#   STORM_WARMUP=S           the program's age before its memory must stay flat (default 60)
#   STORM_TRACE=1            prints every event and the windows after it
set -euo pipefail

here=$(dirname "$(realpath "$0")")
who=storm
session_bus=1
# shellcheck source=tests/app/xsession.sh
source "$here/xsession.sh"
exe=$(realpath "$1")
shift
need Xvfb openbox localedef
need_python_module Xlib.ext.xtest python3-xlib

seeds=("$@")
[ -z "${STORM_SEED:-}" ] || seeds=("$STORM_SEED")
if [ -n "${STORM_REPLAY:-}" ]; then
    seeds=(--replay "$STORM_REPLAY")
elif ((${#seeds[@]} == 0)); then
    seeds=($((RANDOM * 32768 + RANDOM)))
fi

# The sanitizers' options, as tools/stages/sanitize-test sets them. The quarantine of freed memory is
# small: at its default of 256 MB it fills over minutes of a storm and looks like a leak to the
# memory check; 16 MB still holds a freed block for thousands of events' allocations.
# shellcheck source=tools/sanitizer-options
source "$here/../../tools/sanitizer-options"
export ASAN_OPTIONS="$ASAN_OPTIONS:quarantine_size_mb=16"

# The comma as the decimal separator, from the Russian locale.
russian_numbers
start_x
start_a11y_bus

env "${app_env[@]}" PYTHONPATH="$here" "$python" -B -m storm "$exe" "$work" "${seeds[@]}" &
pids+=($!)
status=0
wait "${pids[-1]}" || status=$?
[ "$status" -eq 0 ] || fail "the storm found a fault (above)"
