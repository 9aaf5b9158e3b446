# Sourced by the stages of ./test that run long steps and keep their logs (tools/stages/release-test,
# tools/stages/install-test, tools/package, tools/stages/debian-checks, tools/stages/repo-test...): failing with a log's
# tail, timing steps, showing a log's lines of note, making and removing roots. Set `who`, the name
# that messages start with, before sourcing it.
# shellcheck shell=bash disable=SC2154 # $who comes from the sourcing script

fail() {
    echo "$who: FAIL: $*" >&2
    exit 1
}

# Prints the last lines of a log and fails.
failed() {
    local log=$1
    shift
    tail -60 "$log" >&2
    fail "$* ($log)"
}

# Runs a step; prints its name and how long it took.
step() {
    local name=$1 begun=$SECONDS
    shift
    "$@"
    echo "$who: $name: $((SECONDS - begun)) s"
}

# Prints the lines of a log that match an extended regular expression, each after the stage's name.
show() {
    grep -E "$2" "$1" | sed -E "s/^([0-9]+: )?/$who: /" || true
}

# Makes a fresh root of a release in a folder (tools/debian-root create), logging into the given
# file; fails with the log's tail.
new_root() {
    local dir=$1 release=$2 log=$3
    tools/debian-root create "$dir" "$release" >"$log" 2>&1 || failed "$log" "no $release root"
}

# Removes a root the stage made, unless NALEYKA_KEEP_ROOTS=1 keeps the stages' roots for a look
# afterwards (tools/debian-root remove DIR then removes one).
drop_root() {
    [ "${NALEYKA_KEEP_ROOTS:-}" = 1 ] || tools/debian-root remove "$1" >/dev/null 2>&1 ||
        echo "$who: could not remove $1" >&2
}

# The one .deb of a package (naleyka unless named) that `tools/package RELEASE` left in
# dist/RELEASE/.
release_package() {
    local name=${2:-naleyka}
    local debs=("dist/$1/${name}_"*.deb)
    if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
        fail "dist/$1/ should hold exactly one $name package (tools/package $1): ${debs[*]}"
    fi
    echo "${debs[0]}"
}

# The package stations install: the one built on Debian 12, which installs on 13 too.
station_package() {
    release_package bookworm
}

# The package that makes a station's machine a till, built with it.
till_package() {
    release_package bookworm naleyka-till
}
