# Sourced by what boots a till in a container (tools/stages/till-test, bench/till): booting a root
# with systemd-nspawn in a cgroup of its own, running commands inside it through nsenter, the
# till's unit and its drop-ins, the program's windows as its Wayland requests show them in the
# journal, and powering off. Set `who` before sourcing it; `fail` comes from tools/stages/stage.sh.
# shellcheck shell=bash disable=SC2154,SC2034 # $who comes from the sourcing script, which reads what is set here

till_nspawn=""
till_pid1=""
till_cgroups=()

# Seconds from one `date +%s.%N` to another, or to now.
seconds_between() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'
}
seconds_since() {
    seconds_between "$1" "$(date +%s.%N)"
}

# Runs a command inside the booted till, as its root, with a clean environment.
in_till() {
    nsenter -t "$till_pid1" -a env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"
}

# Runs a command inside the till as the till's user, a client of its compositor, whose display is
# in the unit's runtime folder (RuntimeDirectory=).
in_till_user() {
    local runtime
    runtime=/run/$(unit_property RuntimeDirectory)
    in_till runuser -u naleyka-till -- env XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-0 "$@"
}

# Boots a root with systemd-nspawn and waits until its system is running; sets booted_at, the time
# the container was started. The container's console goes to the given log.
till_boot() {
    local dir=$1 log=$2 name group i state
    name=naleyka-till-$$
    # A cgroup of its own in every hierarchy the machine has mounted: two containers in one cgroup
    # disturb each other's shutdown, and the host has no systemd to give it one.
    for group in /sys/fs/cgroup/systemd /sys/fs/cgroup/unified /sys/fs/cgroup; do
        [ -f "$group/cgroup.procs" ] || continue
        mkdir -p "$group/$name"
        till_cgroups+=("$group/$name")
    done
    booted_at=$(date +%s.%N)
    (
        for group in "${till_cgroups[@]}"; do echo "$BASHPID" >"$group/cgroup.procs"; done
        exec systemd-nspawn --quiet --boot --register=no --keep-unit --private-network \
            --resolv-conf=off --timezone=off --link-journal=no --machine="$name" \
            --system-call-filter='landlock_create_ruleset landlock_add_rule landlock_restrict_self' \
            -D "$dir"
    ) >"$log" 2>&1 </dev/null &
    till_nspawn=$!
    for ((i = 0; i < 300; i++)); do
        till_pid1=$(pgrep -P "$till_nspawn" -x systemd || true)
        [ -n "$till_pid1" ] && break
        kill -0 "$till_nspawn" 2>/dev/null || fail "systemd-nspawn ended: $(tail -20 "$log")"
        sleep 0.1
    done
    [ -n "$till_pid1" ] || fail "the container's systemd did not start: $(tail -20 "$log")"
    # systemctl answers once the container's systemd has its bus.
    for ((i = 0; i < 600; i++)); do
        state=$(timeout 60 nsenter -t "$till_pid1" -a systemctl is-system-running --wait 2>&1) || true
        [[ $state == *"Failed to connect"* ]] || break
        sleep 0.1
    done
    [ "$state" = running ] ||
        fail "the system is \"$state\", not running: $(in_till systemctl --failed --no-legend 2>&1 | tr '\n' ' ')"
}

# The journal of the till since it booted (the root keeps those of earlier boots), every line with
# its time in seconds since 1970.
till_journal() {
    in_till journalctl -b -o short-unix --no-pager -q
}

# Keeps the till's journal in a file (it is gone with the container).
till_journal_saved() {
    till_journal >"$1" 2>&1 || true
}

# The process id of the program running as the till's user.
program_pid() {
    in_till pgrep -u naleyka-till -x naleyka
}

# A variable of the running program's environment.
program_env() {
    in_till cat "/proc/$(program_pid)/environ" | tr '\0' '\n' | sed -n "s/^$1=//p"
}

unit_property() {
    in_till systemctl show -p "$1" --value naleyka-till.service
}

# Waits up to 30 s for a window "Налейка" of a program other than the last one seen: its first
# set_title in the journal (the test's drop-in logs the program's Wayland requests). Sets
# window_pid, that program, and window_at, when it asked for the window.
window_pid=""
window_at=""
wait_for_window() {
    local i lines last
    for ((i = 0; i < 300; i++)); do
        # "TIME HOST IDENT[PID]: ... xdg_toplevel#N.set_title("Налейка")" becomes "TIME PID".
        lines=$(till_journal | grep -F 'set_title("Налейка")' |
            sed -nE 's/^([0-9.]+) [^ ]+ [^[]+\[([0-9]+)\]: .*/\1 \2/p') || true
        last=$(tail -n1 <<<"$lines" | cut -d' ' -f2)
        if [ -n "$last" ] && [ "$last" != "$window_pid" ]; then
            window_pid=$last
            window_at=$(awk -v pid="$last" '$2 == pid {print $1; exit}' <<<"$lines")
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Runs a check every 0.1 s until it holds, for up to 10 s.
within_10s() {
    local i
    for ((i = 0; i < 100; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Whether the journal has a line holding a text. (Not grep -q: ending before the journal is read
# out would fail the pipe.)
journal_has() {
    till_journal | grep -F -- "$1" >/dev/null
}

# Waits for a line of the journal: journald writes what it is sent a moment later, and what
# follows it (a restart counted) may be seen first.
journal_says() {
    within_10s journal_has "$1"
}

# Waits for the unit to say it serves (its supervisor saw the window drawn).
serving() {
    [ "$(unit_property ActiveState)" = active ]
}
wait_ready() {
    within_10s serving
}

# Puts a drop-in of the given name into the till's unit (or takes it away, given no text), and
# starts the unit again with it. It comes after the test's own (10-test.conf), and its settings
# win over those.
till_dropin() {
    local file=/etc/systemd/system/naleyka-till.service.d/50-$1.conf
    if [ -n "$2" ]; then
        printf '%s\n' "$2" | in_till sh -c "cat >$file"
    else
        in_till rm -f "$file"
    fi
    in_till systemctl daemon-reload
    in_till systemctl reset-failed naleyka-till.service 2>/dev/null || true
    # Not waiting for the till to serve: some drop-ins keep it from ever serving.
    in_till systemctl restart --no-block naleyka-till.service
}

# Powers the till off and waits for the container to end: up to 60 s; sets poweroff_took. Fails
# when it does not end, or ends with another status than 0.
till_poweroff() {
    local begun i status=0
    begun=$(date +%s.%N)
    in_till systemctl poweroff >/dev/null 2>&1 || true
    for ((i = 0; i < 600; i++)); do
        kill -0 "$till_nspawn" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$till_nspawn" 2>/dev/null && return 1
    wait "$till_nspawn" || status=$?
    till_nspawn=""
    poweroff_took=$(seconds_since "$begun")
    [ "$status" -eq 0 ]
}

# Ends a container still running (a failed test), and removes its cgroups.
till_stop() {
    local group pid i
    if [ -n "$till_nspawn" ] && kill -0 "$till_nspawn" 2>/dev/null; then
        # nspawn asks the container's systemd to shut down on SIGTERM.
        kill -TERM "$till_nspawn" 2>/dev/null || true
        for ((i = 0; i < 200; i++)); do
            kill -0 "$till_nspawn" 2>/dev/null || break
            sleep 0.1
        done
    fi
    for group in "${till_cgroups[@]}"; do
        while read -r pid; do
            kill -KILL "$pid" 2>/dev/null || true
        done < <(cat "$group/cgroup.procs" 2>/dev/null)
    done
    [ -z "$till_nspawn" ] || wait "$till_nspawn" 2>/dev/null || true
    till_nspawn=""
    # The container's systemd made cgroups of its own inside: the deepest go first.
    for group in "${till_cgroups[@]}"; do
        for ((i = 0; i < 50; i++)); do
            find "$group" -depth -type d -exec rmdir {} + 2>/dev/null
            [ -d "$group" ] || break
            sleep 0.1
        done
    done
    till_cgroups=()
}
