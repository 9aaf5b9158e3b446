# Sourced in a Debian root whose tree is /src/naleyka: by tools/stages/repo-test's steps in the station
# (the state of what is installed, compared before and after each refusal; apt's answers kept for
# the log; the checks run under the installed program while it serves) and by installed-test, and
# by both for the installed program's end-to-end test.
# shellcheck shell=bash
export DEBIAN_FRONTEND=noninteractive
# Every installed package's version and state, and the program's file.
state() {
    dpkg-query -W -f='${Package} ${Version} ${db:Status-Abbrev}\n'
    sha256sum /usr/bin/naleyka
}
unchanged_since() {
    state >/tmp/state.now
    diff -u "$1" /tmp/state.now || { echo "installed packages changed"; return 1; }
}
version() {
    dpkg-query -W -f='${Version}' naleyka
}
# Runs a command that must fail, and prints what it said.
refused() {
    local said status=0
    said=$("$@" 2>&1) || status=$?
    echo "$said"
    [ "$status" -ne 0 ] || { echo "\"$*\" did not fail"; return 1; }
}
# apt-get update, which must refuse this repository's index for the reason given (an extended
# regular expression) and keep the index it had: when it falls back to that one it exits 0.
update_refused() {
    local said
    said=$(apt-get update 2>&1) || true
    echo "$said"
    # (One grep: a second one behind a pipe that stops reading early would fail the first.)
    grep -qE "^[EW]: .*(127\.0\.0\.1.*($1)|($1).*127\.0\.0\.1)" <<<"$said" ||
        { echo "apt did not refuse the index: $1"; return 1; }
}
# The installed version is the newest apt knows of.
nothing_newer() {
    apt-cache policy naleyka
    apt-cache policy naleyka | awk '/Installed:/ {i = $2} /Candidate:/ {c = $2} END {exit !(i == c)}'
}
# The tools of the package's end-to-end test, as its autopkgtest declares them; nothing of the
# build.
e2e_tools() {
    local tools
    read -ra tools <<<"$(sed -n 's/^Depends: naleyka, //p' /src/naleyka/debian/tests/control | tr , ' ')"
    apt-get install -y -qq --no-install-recommends "${tools[@]}" >/dev/null
}
# The installed program serves customers end to end: the package's autopkgtest.
e2e() {
    (cd /src/naleyka && debian/tests/e2e)
}

# Run under the program that e2e started (NALEYKA_E2E_PID): unattended-upgrade brings the given
# version, and the running program's file is the first version's, replaced on disk.
upgraded_under_running() {
    local next=$1 version exe
    unattended-upgrade -v
    version=$(version)
    echo "upgraded: naleyka $version under the running program $NALEYKA_E2E_PID"
    [ "$version" = "$next" ]
    exe=$(readlink "/proc/$NALEYKA_E2E_PID/exe")
    echo "upgraded: the running program's file: $exe"
    [ "$exe" = "/usr/bin/naleyka (deleted)" ]
}

# Run under the next program that e2e started: it runs the installed file, whose checksum is the
# given version's.
started_anew() {
    local next=$1 new_sum=$2 exe sum same=no
    exe=$(readlink "/proc/$NALEYKA_E2E_PID/exe")
    sum=$(sha256sum <"/proc/$NALEYKA_E2E_PID/exe" | cut -d' ' -f1)
    [ "$sum" != "$new_sum" ] || same=yes
    echo "next start: $exe, naleyka $(version), the file of $next: $same"
    [ "$exe" = /usr/bin/naleyka ] && [ "$same" = yes ]
    dpkg --verify naleyka
}
