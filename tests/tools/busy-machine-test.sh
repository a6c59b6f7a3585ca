#!/usr/bin/env bash
# tools/busy-machine.sh leaves nothing running, whatever stops it: a signal
# to it (TERM, HUP, KILL), SIGKILL to its whole process group (a time-out's
# way), or the end of its run with a test that left a child behind. Every
# process the run starts has the scratch folder in its command line, so
# what is left of a run is what `pgrep -f` finds of it.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
script="$here/../../tools/busy-machine.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/busy-machine-test.XXXXXX")
trap 'pkill -KILL -f "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
export TMPDIR=$scratch
# One core of the machine: the load run's busy processes (3 a core) take
# that one alone, not every core of a machine running other tests.
cpu=$(python3 -c 'import os; print(min(os.sched_getaffinity(0)))')

# A test program named by the scratch folder: it starts a child of its own
# and sleeps with it.
cp "$(command -v sleep)" "$scratch/test-sleep"
mkdir "$scratch/build"
cat >"$scratch/build/CTestTestfile.cmake" <<EOT
add_test(sleeps_1 "/bin/sh" "-c" "$scratch/test-sleep 300 & $scratch/test-sleep 300")
add_test(sleeps_2 "/bin/sh" "-c" "$scratch/test-sleep 300 & $scratch/test-sleep 300")
add_test(leaves_a_child "/bin/sh" "-c" "$scratch/test-sleep 301 >/dev/null 2>&1 & exit 0")
EOT

failures=0
fail()
{
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Polls for up to 60 s (a busy machine is slow): 0 when the condition held.
poll()
{
    local i
    for ((i = 0; i < 600; ++i)); do
        eval "$1" && return 0
        sleep 0.1
    done
    return 1
}

left()
{
    pgrep -f "$scratch" | grep -vx "$$" || true
}

# case: mode, how it is stopped
for stop in TERM HUP KILL group-KILL; do
    for mode in load hold; do
        setsid taskset -c "$cpu" bash "$script" --only "$mode" -j 3 "$scratch/build" >"$scratch/out" 2>&1 &
        pid=$!
        if ! poll '[ "$(pgrep -fc "$scratch/test-sleep 300")" -ge 4 ]'; then
            fail "$mode/$stop: the tests never ran: $(cat "$scratch/out")"
        fi
        case $stop in
        group-KILL) kill -KILL -- "-$pid" ;;
        *) kill "-$stop" "$pid" ;;
        esac
        wait "$pid" 2>/dev/null
        if ! poll '[ -z "$(left)" ]'; then
            fail "$mode/$stop: still running after the script was stopped:"
            ps -o pid=,stat=,args= -p "$(left | paste -sd,)"
            pkill -KILL -f "$scratch"
            poll '[ -z "$(left)" ]'
        fi
    done
done

# A run that ends by itself ends what its tests left behind, and reports.
cat >"$scratch/build/CTestTestfile.cmake" <<EOT
add_test(leaves_a_child "/bin/sh" "-c" "$scratch/test-sleep 301 >/dev/null 2>&1 & exit 0")
EOT
for mode in load hold; do
    taskset -c "$cpu" bash "$script" --only "$mode" "$scratch/build" >"$scratch/out" 2>&1
    status=$?
    [ $status -eq 0 ] || fail "$mode/end: exit status $status: $(cat "$scratch/out")"
    grep -q "$mode run 1: PASS" "$scratch/out" || fail "$mode/end: no PASS line: $(cat "$scratch/out")"
    if ! poll '[ -z "$(left)" ]'; then
        fail "$mode/end: the test's child is still running"
        pkill -KILL -f "$scratch"
    fi
done

if [ $failures -ne 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "busy-machine: every way of stopping it left nothing running"
