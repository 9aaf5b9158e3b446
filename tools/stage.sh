# Sourced by the stages of ./test that run long steps and keep their logs (tools/release-test,
# tools/install-test, tools/package-test): failing with a log's tail, timing steps and showing a
# log's lines of note. Set `who`, the name that messages start with, before sourcing it.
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

# The one .deb that `tools/package RELEASE` left in dist/RELEASE/.
release_package() {
    local debs=("dist/$1"/*.deb)
    if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
        fail "dist/$1/ should hold exactly one package (tools/package $1): ${debs[*]}"
    fi
    echo "${debs[0]}"
}

# The package stations install: the one built on Debian 12, which installs on 13 too.
station_package() {
    release_package bookworm
}
