# Sourced by the tests that run the program on a native Wayland session: a headless sway with one
# keyboard, run by an unprivileged user, whose clients (the program, key and clipboard tools) run as
# that user too. The private folder and environment, waiting, failing, the Russian number locale
# and the cleanup come from xsession.sh. Set `who` before sourcing it, then call start_wayland.
# shellcheck shell=bash

# shellcheck source=tests/app/xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"

# Nothing may fall back to an X server.
unset DISPLAY

# sway refuses to run as root, and CI runs the tests as root: then the session belongs to a user
# of one fixed name, made when missing and taken away by the last run that used it. A fixed name
# means that a run killed before its cleanup (CTest ends a test that times out with SIGKILL)
# leaves one user behind at most, which the next run uses and takes away. Runs at the same time
# share it: each holds a shared lock on it while its session lives, and only a run that can take
# the lock alone removes the user. The lock's file stays (in /run/lock, emptied at boot): a run
# that removed it could leave the next two locking different files. Anyone but root runs the
# session as themselves.
session_user_name=naleyka-wayland
session_user_comment="Naleyka's Wayland test session"
session_user_lock=/run/lock/naleyka-wayland.lock
session_user=$(id -un)
session_lock_fd=""
# runuser and what it needs; empty when the session is the caller's own.
run_as=()

# The session's processes: the process groups of the commands started, and the ids of the
# processes that wait for each (runuser), which end with the command's exit status.
session_groups=()
session_runners=()

take_session_user() {
    [ "$(id -u)" -eq 0 ] || return 0
    need useradd userdel runuser flock
    mkdir -p "$(dirname "$session_user_lock")"
    exec {session_lock_fd}>>"$session_user_lock"
    # Waits while a run that ended is removing the user.
    flock -s -w 60 "$session_lock_fd" || fail "could not lock $session_user_lock"
    if ! getent passwd "$session_user_name" >/dev/null; then
        # Another run may make it at the same moment; either one's user will do.
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
            --comment "$session_user_comment" "$session_user_name" 2>"$work/useradd.log" ||
            getent passwd "$session_user_name" >/dev/null ||
            fail "could not make the user $session_user_name: $(cat "$work/useradd.log")"
    fi
    # Someone else's account of that name is not ours to run things as, nor to remove.
    [ "$(getent passwd "$session_user_name" | cut -d: -f5)" = "$session_user_comment" ] ||
        fail "a user named $session_user_name exists that this test did not make"
    session_user=$session_user_name
    run_as=(runuser -u "$session_user" --)
}

release_session_user() {
    [ -n "$session_lock_fd" ] || return 0
    # The last run to use the user removes it; userdel refuses while any process of it is left.
    if flock -x -n "$session_lock_fd"; then
        userdel "$session_user_name" 2>"$work/userdel.log" ||
            echo "$who: the user $session_user_name stays: $(cat "$work/userdel.log")" >&2
    fi
    exec {session_lock_fd}>&-
    session_lock_fd=""
}

# Runs a command as the session's user, in its folder, with the session's environment (runuser
# would set HOME to the user's own, which does not exist).
as_user() {
    "${run_as[@]}" env -C "$work" HOME="$HOME" "$@"
}

# Starts a command as the session's user in the background, in a process group of its own, and
# records it for the cleanup. Sets `started` to the command's own process id (what the compositor
# reports as a window's pid, and the id of its group) and `runner` to the id of the process that
# waits for it and ends with its exit status.
start_as_user() {
    # setsid makes the command lead a new group without forking, so that whatever it starts in turn
    # is ended with it. Not through as_user: a function sent to the background runs in a subshell,
    # and $! would be the subshell's id, not the command's.
    "${run_as[@]}" env -C "$work" HOME="$HOME" setsid "$@" &
    runner=$!
    started=$runner
    if ((${#run_as[@]})); then
        # runuser forks the command. Ending runuser instead would cost two seconds of its grace
        # time and a message, so the command's group is what the cleanup ends.
        started=""
        local i
        for ((i = 0; i < 100; i++)); do
            started=$(ps -o pid= --ppid "$runner" | tr -d ' ') || true
            [ -n "$started" ] && break
            kill -0 "$runner" 2>/dev/null || break
            sleep 0.05
        done
        [ -n "$started" ] || started=$runner
    fi
    session_groups+=("$started")
    session_runners+=("$runner")
}

# Whether anything of a group the session started still runs. A group's id is not given to a new
# process while any member of the group lives.
group_running() {
    pgrep -g "$1" -u "$session_user" >/dev/null
}

session_ended() {
    local group
    for group in "${session_groups[@]}"; do
        group_running "$group" && return 1
    done
    return 0
}

# Ends the session's processes (the program and the other clients first, the compositor last),
# then lets the user go. Runs on every exit, before xsession.sh's cleanup.
end_wayland() {
    local i signal
    for signal in TERM KILL; do
        for ((i = ${#session_groups[@]} - 1; i >= 0; i--)); do
            group_running "${session_groups[i]}" && kill -s "$signal" -- "-${session_groups[i]}" 2>/dev/null
        done
        wait_for 50 session_ended && break
    done
    for i in "${session_runners[@]}"; do
        wait "$i" 2>/dev/null || true
    done
    session_groups=()
    session_runners=()
    release_session_user
}
# Whatever fails while ending the session, the rest is still ended and the folder removed.
trap 'end_wayland || true; end_test' EXIT

# Copies a file (the executable under test) into the session's folder, where its user can read
# it: a checkout under /root is closed to everyone else. The name stays, since the program takes
# its title from it. Prints the copy's path.
session_copy() {
    mkdir -p "$work/bin"
    cp "$1" "$work/bin/"
    [ -z "${run_as[*]}" ] || chown -R "$session_user": "$work/bin"
    echo "$work/bin/$(basename "$1")"
}

# Whether sway is up: its Wayland and IPC sockets are in the runtime folder and it answers. Sets
# WAYLAND_DISPLAY and SWAYSOCK.
sway_ready() {
    local socket
    for socket in "$XDG_RUNTIME_DIR"/wayland-*; do
        [[ -S $socket ]] && WAYLAND_DISPLAY=${socket##*/}
    done
    for socket in "$XDG_RUNTIME_DIR"/sway-ipc.*.sock; do
        [[ -S $socket ]] && SWAYSOCK=$socket
    done
    [ -n "${WAYLAND_DISPLAY:-}" ] && [ -n "${SWAYSOCK:-}" ] || return 1
    export WAYLAND_DISPLAY SWAYSOCK
    as_user swaymsg -t get_version
}

# Whether the compositor has a keyboard.
keyboard_attached() {
    as_user swaymsg -r -t get_inputs | jq -e 'any(.[]; .type == "keyboard")'
}

# A headless sway whose configuration says only that there is no XWayland (so no bar, and no key
# bindings: keys reach the program as they are sent) and that keys do not repeat, run by the
# session's user with a private
# runtime folder; exports WAYLAND_DISPLAY, XDG_RUNTIME_DIR and SWAYSOCK for the clients.
start_wayland() {
    need sway swaymsg wtype wl-copy wl-paste jq setsid pgrep
    take_session_user
    # The runtime folder (mode 700), the home and whatever the test made so far (its locale) are
    # the user's.
    [ -z "${run_as[*]}" ] || chown -R "$session_user": "$work"
    chmod 700 "$work" "$XDG_RUNTIME_DIR"
    # The sanitizer build's leak suppressions (tools/stages/sanitize-test names them in LSAN_OPTIONS) are
    # in the checkout too, and a program that cannot read them fails: the user reads a copy.
    if [[ ${LSAN_OPTIONS:-} =~ (^|:)suppressions=([^:]+) ]]; then
        local suppressions=${BASH_REMATCH[2]}
        LSAN_OPTIONS=${LSAN_OPTIONS/suppressions=$suppressions/suppressions=$(session_copy "$suppressions")}
    fi
    if [ -n "${ASAN_OPTIONS:-}" ]; then
        local wayland_options
        # shellcheck source=tools/sanitizer-options
        wayland_options=$(source "$(dirname "${BASH_SOURCE[0]}")/../../tools/sanitizer-options" && echo "$ASAN_OPTIONS_WAYLAND")
        # shellcheck disable=SC2031 # the subshell above only read the file
        ASAN_OPTIONS+=:$wayland_options
    fi
    # Keys do not repeat (xsession.sh tells why).
    printf 'xwayland disable\ninput type:keyboard repeat_rate 0\n' >"$work/sway.conf"
    unset WAYLAND_DISPLAY SWAYSOCK
    start_as_user env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway --config "$work/sway.conf" >"$work/sway.log" 2>&1
    wait_for sway_ready || fail "sway did not start: $(cat "$work/sway.log")"
    # A keyboard for the whole session, as a real seat has. Each wtype call attaches a keyboard of
    # its own and takes it away when done; with no other one, the program's window is without the
    # keyboard focus in between. sway 1.7 does not give the focus to a keyboard attached after the
    # window opened at all (its keys go nowhere); with sway 1.10 the focus leaves with each
    # keyboard, which closes what Alt opened in the menu bar. This one sends nothing: it sleeps for
    # an hour, then ends.
    start_as_user wtype -s 3600000 >"$work/keyboard.log" 2>&1
    wait_for keyboard_attached || fail "the session's keyboard was not attached: $(cat "$work/keyboard.log")"
}
