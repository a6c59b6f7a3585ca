#!/usr/bin/env bash
# tools/busy-machine.sh leaves nothing running, whatever stops it: a signal
# to it (TERM, HUP, KILL), SIGKILL to its whole process group (a time-out's
# way), a signal as a run is starting, or the end of its run with a test that
# left a child behind; nor does it leave a named pipe. Every process the run
# starts has the scratch folder in its command line, so what is left of a
# run is what `pgrep -f` finds of it.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
script="$here/../../tools/busy-machine.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/busy-machine-test.XXXXXX")
# The scratch folder as a pattern of pgrep -f (its path may hold any
# character: the temporary folder's name is the machine's).
scratch_pattern=$(printf '%s' "$scratch" | sed 's/[][\\.*^$+?(){}|]/\\&/g')
trap 'pkill -KILL -f "$scratch_pattern" 2>/dev/null; rm -rf "$scratch"' EXIT
export TMPDIR=$scratch
# One core of the machine: the load run's busy processes (3 a core) take
# that one alone, not every core of a machine running other tests.
cpu=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*\([0-9]*\).*/\1/p' /proc/self/status)

# A test program named by the scratch folder: each sleeping test starts a
# child of its own, marks that it runs (ran-N) and sleeps with its child, for
# an hour: no wait of this test lasts that long, however busy the machine.
# The tests' commands are scripts in the scratch folder, which find it from
# their own path.
cp "$(command -v sleep)" "$scratch/test-sleep"
mkdir "$scratch/build"
cat >"$scratch/sleeps.sh" <<'EOT'
here=$(dirname "$0")
"$here/test-sleep" 3600 &
: >"$here/ran-$1"
"$here/test-sleep" 3600
EOT
cat >"$scratch/leaves-a-child.sh" <<'EOT'
"$(dirname "$0")/test-sleep" 3601 >/dev/null 2>&1 &
exit 0
EOT
# The scratch folder in a quoted argument of CMake.
scratch_cmake=$(printf '%s' "$scratch" | sed 's/[\\"$]/\\&/g')
sleeping_tests()
{
    rm -f "$scratch"/ran-*
    cat >"$scratch/build/CTestTestfile.cmake" <<EOT
add_test(sleeps_1 "/bin/sh" "$scratch_cmake/sleeps.sh" "1")
add_test(sleeps_2 "/bin/sh" "$scratch_cmake/sleeps.sh" "2")
add_test(leaves_a_child "/bin/sh" "$scratch_cmake/leaves-a-child.sh")
EOT
}
quick_test()
{
    cat >"$scratch/build/CTestTestfile.cmake" <<EOT
add_test(leaves_a_child "/bin/sh" "$scratch_cmake/leaves-a-child.sh")
EOT
}

# A python3 first on the PATH that marks each run's runner as started
# (started-N: the Nth python3 started) and holds it there while the file
# hold-N is there. It runs the interpreter that python3 names straight
# away, not through a version manager's launcher on each run.
python=$(python3 -c 'import sys; print(sys.executable)')
mkdir "$scratch/bin"
cat >"$scratch/bin/python3" <<'EOT'
#!/bin/sh
scratch=$(cd "$(dirname "$0")/.." && pwd)
n=1
while [ -e "$scratch/started-$n" ]; do n=$((n + 1)); done
: >"$scratch/started-$n"
i=0
while [ -e "$scratch/hold-$n" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
exec "$(cat "$scratch/python")" "$@"
EOT
printf '%s' "$python" >"$scratch/python"
chmod +x "$scratch/bin/python3"
export PATH="$scratch/bin:$PATH"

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
    pgrep -f "$scratch_pattern" | grep -vx "$$" || true
}

# Fails the case when anything of the run is still running (and ends it) or
# a named pipe of it is left.
check_left()
{
    if ! poll '[ -z "$(left)" ]'; then
        fail "$1: still running after the script ended:"
        ps -o pid=,stat=,args= -p "$(left | paste -sd,)"
        pkill -KILL -f "$scratch_pattern"
        poll '[ -z "$(left)" ]'
    fi
    local pipes
    pipes=$(find "$scratch" -type p -print -delete)
    [ -z "$pipes" ] || fail "$1: named pipes left behind: $pipes"
}

# case: mode, how it is stopped
for stop in TERM HUP KILL group-KILL; do
    for mode in load hold; do
        sleeping_tests
        setsid taskset -c "$cpu" bash "$script" --only "$mode" -j 3 "$scratch/build" >"$scratch/out" 2>&1 &
        pid=$!
        if ! poll '[ -e "$scratch/ran-1" ] && [ -e "$scratch/ran-2" ]'; then
            fail "$mode/$stop: the tests never ran: $(cat "$scratch/out")"
        fi
        case $stop in
        group-KILL) kill -KILL -- "-$pid" ;;
        *) kill "-$stop" "$pid" ;;
        esac
        wait "$pid" 2>/dev/null
        check_left "$mode/$stop"
    done
done

# A run that ends by itself ends what its tests left behind, and reports.
quick_test
for mode in load hold; do
    taskset -c "$cpu" bash "$script" --only "$mode" "$scratch/build" >"$scratch/out" 2>&1
    status=$?
    [ $status -eq 0 ] || fail "$mode/end: exit status $status: $(cat "$scratch/out")"
    grep -q "$mode run 1: PASS" "$scratch/out" || fail "$mode/end: no PASS line: $(cat "$scratch/out")"
    check_left "$mode/end"
done

# case: which run is starting (of --times 2, the first ending by itself),
# the signal to the script alone while its runner is held at its start.
# Once let go, the runner must end with the script: by then the tests are
# ones that would sleep for minutes.
for item in 1/KILL 1/TERM 2/KILL; do
    run=${item%/*} stop=${item#*/}
    rm -f "$scratch"/started-*
    touch "$scratch/hold-$run"
    quick_test
    setsid taskset -c "$cpu" \
        bash "$script" --only hold --times 2 -j 3 "$scratch/build" >"$scratch/out" 2>&1 &
    pid=$!
    if ! poll '[ -e "$scratch/started-$run" ]'; then
        fail "start of run $item: the run never started: $(cat "$scratch/out")"
    fi
    sleeping_tests
    kill "-$stop" "$pid"
    rm -f "$scratch/hold-$run"
    check_left "start of run $item"
    wait "$pid" 2>/dev/null
done

if [ $failures -ne 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "busy-machine: every way of stopping it left nothing running"
