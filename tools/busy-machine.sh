#!/usr/bin/env bash
# Runs the test suite as a busy machine runs it, twice:
#   load  - with 3 x (number of cores) busy processes beside it;
#   hold  - with every running test process held still again and again
#           (all stopped for 40 ms, then let go for 10 to 50 ms), as a
#           loaded machine's scheduler does to it.
# and reports each run's pass or fail. Whatever way the script ends (SIGKILL
# too), everything it started ends with it, a held test let go first; it
# signals no process it did not start.
#
#   tools/busy-machine.sh [options] [BUILD_FOLDER] [-- CTEST_ARGUMENTS...]
#     BUILD_FOLDER  the configured, built build folder (default: build)
#     -R REGEX      only the tests whose name matches (ctest -R)
#     -j N          tests run side by side (default: the number of cores)
#     --only MODE   load or hold: one of the two runs
#     --times N     each run N times (default 1)
#   Arguments after -- go to ctest as they are (e.g. -E, --repeat).
#
# Exit status: 0 when every run passed, 1 when one failed, 2 on bad usage.
set -uo pipefail

usage()
{
    sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

build=build
regex=
jobs=$(nproc)
modes=(load hold)
times=1
ctest_args=()
while [ $# -gt 0 ]; do
    case "$1" in
    -R) [ $# -ge 2 ] || usage; regex=$2; shift 2 ;;
    -j) [ $# -ge 2 ] || usage; jobs=$2; shift 2 ;;
    --only)
        [ $# -ge 2 ] || usage
        case "$2" in load | hold) modes=("$2") ;; *) usage ;; esac
        shift 2
        ;;
    --times) [ $# -ge 2 ] || usage; times=$2; shift 2 ;;
    -h | --help) usage ;;
    --) shift; ctest_args=("$@"); break ;;
    -*) usage ;;
    *) build=$1; shift ;;
    esac
done
case "$jobs$times" in *[!0-9]*) usage ;; esac
if [ ! -f "$build/CTestTestfile.cmake" ]; then
    echo "busy-machine: $build is not a configured build folder (no CTestTestfile.cmake)" >&2
    exit 2
fi
build=$(cd "$build" && pwd)

cores=$(nproc)
runner="$(cd "$(dirname "$0")" && pwd)/busy-machine-run.py"

# Each run is one busy-machine-run.py: it starts ctest in a process group of
# its own with the busy processes or the holder, and ends all of it when
# ctest ends or when this script's end of the stop pipe closes, as it does on
# a signal and at this script's end, however it ends (SIGKILL too). The
# runner is told through the pipe, never by its pid, which may no longer be
# its own. It is given the read end as its standard input, opened before it
# starts, so a kill at any instant of its start still reaches it; the pipe
# has no name, so no end of the script leaves one behind. (The pipe of <(:)
# is opened afresh through /proc: fd 3 the write end, fd 4 the read end.)
logs=$(mktemp -d "${TMPDIR:-/tmp}/busy-machine.XXXXXX")
exec 5<> <(:)
exec 3>"/proc/self/fd/5" 4<"/proc/self/fd/5" 5<&-
on_signal()
{
    exec 3>&-
    wait # for the runner, which ends its run on the closed pipe
    exit "$1"
}
trap 'on_signal 130' INT
trap 'on_signal 143' TERM
trap 'on_signal 129' HUP

run_once()
{
    local mode=$1 log=$2
    local args=(--test-dir "$build" --output-on-failure -j "$jobs")
    [ -n "$regex" ] && args+=(-R "$regex")
    args+=("${ctest_args[@]}")
    python3 "$runner" "$mode" $((3 * cores)) "$log" -- "${args[@]}" <&4 3>&- 4<&- &
    wait $!
}

failed=0
summary=()
for mode in "${modes[@]}"; do
    for ((n = 1; n <= times; ++n)); do
        log="$logs/$mode-$n.log"
        case $mode in
        load) echo "busy-machine: run $n of $times with $((3 * cores)) busy processes on $cores cores..." ;;
        hold) echo "busy-machine: run $n of $times with the tests held still 40 ms at a time..." ;;
        esac
        if run_once "$mode" "$log"; then
            result=PASS
        else
            result=FAIL
            failed=1
            grep -E '^[[:space:]]*[0-9]+ - |tests failed' "$log" | grep -v '(Skipped)' | sed 's/^/    /'
        fi
        line="$mode run $n: $result ($(grep -Eo '[0-9]+% tests passed.*' "$log" | head -n 1)); log: $log"
        echo "busy-machine: $line"
        summary+=("$line")
    done
done

echo
echo "busy-machine: summary"
printf '  %s\n' "${summary[@]}"
exit $failed
