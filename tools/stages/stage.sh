# Sourced by the stages of ./test that run long steps and keep their logs (tools/stages/release-test,
# tools/stages/install-test, tools/package, tools/stages/debian-checks, tools/stages/repo-test...): failing with a log's
# tail, timing steps, showing a log's lines of note, making and removing roots. Set `who`, the name
# that messages start with, before sourcing it.
# shellcheck shell=bash disable=SC2154 # $who comes from the sourcing script

# The step that runs now (step), named when one fails.
current_step=""

fail() {
    echo "$who: FAIL${current_step:+ in the step \"$current_step\"}: $*" >&2
    exit 1
}

# What ctest_failures prints first; a log that holds it was read by a stage nested in this one.
failed_tests_heading="failed tests, each with the last lines of its output:"

# Prints each test that failed in the CTest runs of a log (CTest run with --output-on-failure, as
# every stage runs it, the package build's too): its name, how it ended and the last 40 lines of
# what it printed, after any QtTest failure above those lines. Prints nothing when no test failed.
ctest_failures() {
    awk -v who="$who" -v heading="$failed_tests_heading" -v keep=40 '
        function flush(   i, first) {
            if (name == "")
                return
            while (n > 0 && lines[n - 1] ~ /^[[:space:]]*$/)
                n--
            if (!count++)
                print who ": " heading
            print who ": " name " (" result ")"
            first = n > keep ? n - keep : 0
            if (first > 0) {
                # A test function that failed early in a long output: its QtTest failure, with the
                # lines that say where and what (indented under it), before the last lines.
                for (i = 0; i < first; i++) {
                    if (lines[i] !~ /^(FAIL!|XPASS|QFATAL) +: /)
                        continue
                    print "  | " lines[i]
                    while (i + 1 < first && lines[i + 1] ~ /^[[:space:]]/)
                        print "  | " lines[++i]
                }
                print "  | [" first " lines before these]"
            }
            for (i = first; i < n; i++)
                print "  | " lines[i]
            name = ""
            n = 0
        }
        # "2/30 Test #12: tst_window_hints ........***Failed   5.03 sec", then its output.
        /^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: / {
            flush()
            if ($0 ~ /\*\*\*/ && $0 !~ /\*\*\*Skipped/ || $0 ~ /Not Run/) {
                name = $0
                sub(/^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: /, "", name)
                sub(/[ .]*(\*\*\*|Not Run).*/, "", name)
                result = $0
                sub(/.*\*\*\*/, "", result)
                sub(/ +[0-9.]+ sec *$/, "", result)
                gsub(/  +/, " ", result)
            }
            next
        }
        # What ends the output of a test: the next test started, or the summary of the run.
        /^ *Start +[0-9]+: / || /^[0-9]+% tests passed/ || /^Errors while running CTest/ {
            flush()
            next
        }
        name != "" { lines[n++] = $0 }
        END { flush() }
    ' "$1"
}

# Prints the last lines of a log, and each failed test's output in it, and fails. When a stage
# nested in this one has named its failed tests in the log already, from there on instead.
failed() {
    local log=$1
    shift
    if grep -qF "$failed_tests_heading" "$log"; then
        awk -v heading="$failed_tests_heading" 'index($0, heading) { text = "" } { text = text $0 "\n" }
            END { printf "%s", text }' "$log" >&2
    else
        tail -60 "$log" >&2
        ctest_failures "$log" >&2
    fi
    fail "$* ($log)"
}

# Runs a step; prints its name and how long it took.
step() {
    local name=$1 begun=$SECONDS
    shift
    current_step=$name
    "$@"
    current_step=""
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
