# Sourced by the tests that look for what the sandbox refuses the program (sandbox-denials.sh, the
# desktops' tests), after xsession.sh: the program started under strace -f from its first call, and
# the calls in a trace that were refused the way Landlock refuses.
# shellcheck shell=bash disable=SC2154 # $work comes from xsession.sh

# Starts a command (the program, with its environment) under strace -f, recording into the given
# file every call, or those that `traced_calls` names (strace's -e trace=), and sets `app` to its
# process id, which the window search and `wait` use: it starts stopped, strace attaches to it,
# then it goes on.
start_traced() {
    local trace=$1 only=()
    shift
    need strace
    [ -z "${traced_calls:-}" ] || only=(-e "trace=$traced_calls")
    sh -c 'kill -STOP $$ && exec "$@"' sh "$@" >"$work/naleyka.log" 2>&1 &
    app=$!
    pids+=("$app")
    wait_for sh -c "grep -q '^State:.*stopped' /proc/$app/status" || fail "the program did not start"
    strace -f -qq -y "${only[@]}" -o "$trace" -p "$app" 2>"$work/strace.log" &
    pids+=($!)
    wait_for sh -c "grep -Eq '^TracerPid:[[:space:]]*[1-9]' /proc/$app/status" ||
        fail "strace could not attach: $(cat "$work/strace.log")"
    kill -CONT "$app"
}

# The Landlock ABI the program found in a trace (0 on a kernel without Landlock); fails when the
# trace does not start with the program's start or the program did not restrict itself.
traced_abi() {
    local trace=$1 abi
    abi=$(sed -nE 's/^[0-9]+ +landlock_create_ruleset\(NULL, 0, [^)]*\) = (-?[0-9]+).*/\1/p' "$trace")
    [ -n "$abi" ] || fail "$(basename "$trace"): the program's start is not in the trace"
    if [ "$abi" -ge 1 ]; then
        grep -Eq '^[0-9]+ +landlock_restrict_self\(.*\) = 0$' "$trace" ||
            fail "$(basename "$trace"): the program did not restrict itself"
    else
        abi=0
    fi
    echo "$abi"
}

# The calls in the traces that Landlock governs and that were refused with the answers it gives
# (EACCES, EXDEV for a rename or link into another folder, EPERM for a signal): opening, making,
# linking, renaming and removing files, truncating them, running programs, ioctl on devices, TCP
# bind and connect, and signals. A call that another process's interrupted is in two lines
# ("... <unfinished ...>", then "<... name resumed> ..."): it is printed whole, as one.
refused_calls() {
    local governed='open|openat|openat2|creat|mkdir|mkdirat|mknod|mknodat|unlink|unlinkat|rmdir|rename|renameat|renameat2|link|linkat|symlink|symlinkat|truncate|ftruncate|execve|execveat|ioctl|bind|connect|kill|tkill|tgkill|rt_sigqueueinfo|rt_tgsigqueueinfo|pidfd_send_signal'
    local trace
    for trace; do
        awk -v governed="^($governed)[( ]" '
            / <unfinished \.\.\.>$/ { begun[$1] = $0; sub(/ <unfinished \.\.\.>$/, "", begun[$1]); next }
            $2 == "<..." && $4 == "resumed>" {
                call = $3
                rest = $0
                sub(/^[0-9]+ +<\.\.\. [a-z0-9_]+ resumed>/, "", rest)
                line = ($1 in begun) ? begun[$1] rest : $0
                delete begun[$1]
            }
            $2 != "<..." { call = $2; line = $0 }
            call ~ governed && line ~ /= -1 (EACCES|EPERM|EXDEV) / { print line }
        ' "$trace"
    done
}

# The refused calls of refused_calls but those the sandbox refuses by design, writes into the
# runtime folder where the program loses nothing. Both come from GTK, which Qt's GTK theme loads
# under GNOME: dconf (GNOME's settings) would make and write the file where its service flags a
# change of the settings, and without it reads the settings afresh each time; GTK's accessibility
# bridge would make a socket for screen readers to reach GTK's own objects directly, of which the
# program has none (its widgets are Qt's, served by Qt's own bridge on the accessibility bus).
unexpected_refusals() {
    refused_calls "$@" |
        grep -vE '^[0-9]+ +openat\([^,]*, "[^"]*/dconf/user", O_RDWR\|O_CREAT' |
        grep -vE '^[0-9]+ +bind\(.*sun_path="[^"]*/at-spi2-socket-[0-9]+"' || true
}

# The refused calls of the traces, each kind once with how many times it was refused and without
# the process's id: "12x openat(...) = -1 EACCES (Permission denied)".
refusals_counted() {
    refused_calls "$@" | sed -E 's/^[0-9]+ +//' | sort | uniq -c | sed -E 's/^ *([0-9]+) /\1x /'
}
