#!/usr/bin/env bash
# Runs the test suite as a busy machine runs it, twice:
#   load  - with 3 x (number of cores) busy processes beside it;
#   hold  - with every running test process held still again and again
#           (all stopped for 40 ms, then let go for 10 to 50 ms), as a
#           loaded machine's scheduler does to it.
# and reports each run's pass or fail. Everything it starts is stopped at the
# end, and a held test is let go, whatever way the script ends.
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
    sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//' >&2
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
helpers=()    # busy processes and the holder: stopped at the end
ctest_pid=

# The pids of every process below the given one (its children, theirs...).
descendants()
{
    ps -e -o pid=,ppid= | awk -v root="$1" '
        { parent[$1] = $2; pids[NR] = $1 }
        END {
            for (i = 1; i <= NR; ++i) {
                p = pids[i]; q = parent[p]; depth = 0
                while (q != "" && q != root && q > 1 && depth < 64) { q = parent[q]; ++depth }
                if (q == root) print p
            }
        }'
}

# Stops or lets go of every test process (whatever runs below ctest).
signal_tests()
{
    [ -n "$ctest_pid" ] || return 0
    local pids
    pids=$(descendants "$ctest_pid")
    [ -n "$pids" ] && kill "-$1" $pids 2>/dev/null
    return 0
}

stop_helpers()
{
    local pid
    for pid in "${helpers[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${helpers[@]}"; do
        wait "$pid" 2>/dev/null
    done
    helpers=()
    # A test held when the holder went must not stay stopped.
    signal_tests CONT
}

cleanup()
{
    stop_helpers
    if [ -n "$ctest_pid" ] && kill -0 "$ctest_pid" 2>/dev/null; then
        signal_tests CONT
        kill "$ctest_pid" 2>/dev/null
        wait "$ctest_pid" 2>/dev/null
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_load()
{
    local i
    for ((i = 0; i < 3 * cores; ++i)); do
        bash -c 'while :; do :; done' &
        helpers+=($!)
    done
}

# Holds every test process still for 40 ms, lets it go for 10 to 50 ms, on
# and on, until the given ctest ends; on SIGTERM it lets go and ends. It
# reads /proc itself, so a test process started a moment ago is held too.
hold_loop()
{
    exec python3 - "$1" <<'EOF_HOLDER'
import os, random, signal, sys, time

root = int(sys.argv[1])

def tests():
    parent = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                with open("/proc/" + name + "/stat", "rb") as f:
                    stat = f.read()
                parent[int(name)] = int(stat[stat.rindex(b")") + 2:].split()[1])
            except (OSError, ValueError, IndexError):
                pass
    found = []
    for pid in parent:
        up, depth = parent[pid], 0
        while up != root and up in parent and depth < 64:
            up, depth = parent[up], depth + 1
        if up == root:
            found.append(pid)
    return found

def send(sig, pids):
    for pid in pids:
        try:
            os.kill(pid, sig)
        except OSError:
            pass

held = []

def let_go(*_):
    send(signal.SIGCONT, held + tests())
    sys.exit(0)

signal.signal(signal.SIGTERM, let_go)
while True:
    try:
        os.kill(root, 0)
    except OSError:
        break
    held = tests()
    send(signal.SIGSTOP, held)
    time.sleep(0.04)
    send(signal.SIGCONT, held)
    held = []
    time.sleep(random.uniform(0.01, 0.05))
EOF_HOLDER
}

run_once()
{
    local mode=$1 log=$2
    local args=(--test-dir "$build" --output-on-failure -j "$jobs")
    [ -n "$regex" ] && args+=(-R "$regex")
    args+=("${ctest_args[@]}")
    [ "$mode" = load ] && start_load
    ctest "${args[@]}" >"$log" 2>&1 &
    ctest_pid=$!
    if [ "$mode" = hold ]; then
        hold_loop "$ctest_pid" &
        helpers+=($!)
    fi
    wait "$ctest_pid"
    local status=$?
    stop_helpers
    ctest_pid=
    return $status
}

logs=$(mktemp -d "${TMPDIR:-/tmp}/busy-machine.XXXXXX")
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
