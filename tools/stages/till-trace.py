"""The sandbox in a till's session, read from `strace -f` of the session (tools/stages/till-test).

The trace holds the session script and everything it started. The program's processes are those
that ran /usr/bin/naleyka and what they started afterwards; each life of the program must have
restricted itself (landlock_restrict_self returning 0) after asking the kernel for its Landlock ABI,
and none of their calls that Landlock governs may have been refused with Landlock's answers
(EACCES, EXDEV for a rename or link into another folder, EPERM for a signal), as
tests/app/sandbox-denials.sh checks on a desktop.

The unit's own system call filter answers what it refuses with EUCLEAN while the trace is taken,
which the kernel gives none of these calls: no process of the session, the program's or another,
may have had that answer.

The program runs as the till's user, not as root as in the desktop's test, so the files' own
permissions refuse it things too: an opening refused with EACCES is the sandbox's only if the
till's user could open the file so outside it. The command given after the trace runs `test -r`,
`-w` or `-x` on the path as that user (tools/stages/till-test gives `nsenter ... runuser ...`);
what it finds refused is counted as the permissions' refusal, and said.

    python3 tools/stages/till-trace.py TRACE [COMMAND...]
"""

import re
import subprocess
import sys

GOVERNED = (
    "open|openat|openat2|creat|mkdir|mkdirat|mknod|mknodat|unlink|unlinkat|rmdir|rename|renameat|"
    "renameat2|link|linkat|symlink|symlinkat|truncate|ftruncate|execve|execveat|ioctl|bind|connect|"
    "kill|tkill|tgkill|rt_sigqueueinfo|rt_tgsigqueueinfo|pidfd_send_signal"
)
REFUSED = re.compile(r"^(\d+) +(<\.\.\. )?(%s)[( ].*= -1 (EACCES|EPERM|EXDEV) " % GOVERNED)
LINE = re.compile(r"^(\d+) +(.*)$")
FILTERED = re.compile(r"= -1 EUCLEAN ")
SPAWN = re.compile(r"^(<\.\.\. )?(clone3?|fork|vfork)\b.*= (\d+)")
EXEC = re.compile(r'^execve\("/usr/bin/naleyka", .*= 0$')
# The same call, when another process's line came between its start and its end.
EXEC_STARTED = re.compile(r'^execve\("/usr/bin/naleyka", .*<unfinished \.\.\.>$')
EXEC_ENDED = re.compile(r"^<\.\.\. execve resumed>.*= 0$")
ABI = re.compile(r"^landlock_create_ruleset\(NULL, 0, [^)]*\) = (-?\d+)")
RESTRICTED = re.compile(r"^landlock_restrict_self\(.*\) = 0$")
# An opening, its folder (strace -y names a descriptor's path), its path and its flags.
OPENING = re.compile(
    r'^(?:open|openat)\((?:(?:AT_FDCWD|\d+)<([^>]*)>, )?"([^"]*)", ([A-Z_|]+)'
)
WRITING = re.compile(r"O_WRONLY|O_RDWR|O_CREAT|O_TRUNC")


def refused_by_permissions(call, check):
    """True when the file's own permissions refuse the till's user this opening."""
    opening = OPENING.match(call)
    if not check or not opening or " EACCES " not in call:
        return False
    folder, path, flags = opening.groups()
    if not path.startswith("/"):
        path = (folder or "/").rstrip("/") + "/" + path
    test = "-w" if WRITING.search(flags) else "-r"
    return subprocess.run(check + ["test", test, path]).returncode != 0


def main(path, check):
    program = set()  # the program's processes and threads
    lives = 0
    abis = []
    restricted = 0
    refused = []
    filtered = []
    permissions = []
    calls = 0
    starting = set()  # processes whose run of the program was interrupted in the trace
    with open(path, encoding="utf-8", errors="replace") as trace:
        for text in trace:
            text = text.rstrip("\n")
            line = LINE.match(text)
            if not line:
                continue
            pid, call = int(line.group(1)), line.group(2)
            if FILTERED.search(call):
                filtered.append(text)
            if EXEC_STARTED.match(call):
                starting.add(pid)
            if EXEC.match(call) or (pid in starting and EXEC_ENDED.match(call)):
                starting.discard(pid)
                program.add(pid)
                lives += 1
            if pid not in program:
                continue
            calls += 1
            spawned = SPAWN.match(call)
            if spawned and int(spawned.group(3)) > 0:
                program.add(int(spawned.group(3)))
            abi = ABI.match(call)
            if abi:
                abis.append(int(abi.group(1)))
            if RESTRICTED.match(call):
                restricted += 1
            if REFUSED.match(text):
                if refused_by_permissions(re.sub(r"^<\.\.\. \w+ resumed> ?", "", call), check):
                    permissions.append(text)
                else:
                    refused.append(text)
    if lives == 0:
        sys.exit("till-trace: the program never started in the trace")
    if filtered:
        sys.exit("till-trace: the unit's system call filter refused the session:\n" + "\n".join(filtered))
    if len(abis) != lives:
        sys.exit("till-trace: %d lives of the program, %d asked for the Landlock ABI" % (lives, len(abis)))
    if min(abis) < 1:
        print("till-trace: this kernel has no Landlock; nothing is restricted, nothing refused")
        return
    if restricted != lives:
        sys.exit("till-trace: %d lives of the program, %d restricted themselves" % (lives, restricted))
    for text in permissions:
        print("till-trace: refused by the file's permissions, as without the sandbox: " + text)
    if refused:
        sys.exit("till-trace: the sandbox refused the program:\n" + "\n".join(refused))
    print(
        "till-trace: %d lives of the program, each restricted (Landlock ABI %d); %d system calls of "
        "the program traced, none refused" % (lives, abis[0], calls)
    )


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: till-trace.py TRACE [COMMAND...]")
    main(sys.argv[1], sys.argv[2:])
