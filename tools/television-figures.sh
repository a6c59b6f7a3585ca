#!/usr/bin/env bash
# The television's cost figures as docs/effects.md gives them: runs
# television_bench three times with llvmpipe's threads set to 4 and at its
# default (one a processor), the two taken in turn so that a change of the
# machine's load moves both alike, and prints for each row and thread count
# the median of the three runs' "chain/copy" (each run's figure is itself
# the median of its frame pairs), the three runs' figures and the load
# averages the rows ended at, under the processor the bench names (the
# figures move with it: see docs/effects.md). Take the figures on a quiet
# machine (a load below 1): the bench's copy is a short frame, and the
# waits of a loaded machine weigh on it unlike on the chain.
#   tools/television-figures.sh [build folder] [runs]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
RUNS="${2:-3}"
BENCH="$BUILD/bin/television_bench"
[ -x "$BENCH" ] || { echo "no bench at $BENCH (build first)" >&2; exit 1; }
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT
echo "load at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for run in $(seq 1 "$RUNS"); do
  for threads in 4 default; do
    echo "run $run of $RUNS, LP_NUM_THREADS=$threads ..." >&2
    if [ "$threads" = default ]; then
      env -u LP_NUM_THREADS SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$BENCH" \
        --benchmark_out="$OUT/$threads-$run.json" --benchmark_out_format=json > /dev/null
    else
      LP_NUM_THREADS=$threads SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$BENCH" \
        --benchmark_out="$OUT/$threads-$run.json" --benchmark_out_format=json > /dev/null
    fi
  done
done
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$OUT" "$RUNS" <<'EOF'
import json
import os
import statistics
import sys

folder, runs = sys.argv[1], int(sys.argv[2])
with open(os.path.join(folder, "4-1.json")) as f:
    print("processor: %s" % json.load(f)["context"].get("processor", "not named"))
rows = {}
for threads in ("4", "default"):
    for run in range(1, runs + 1):
        with open(os.path.join(folder, "%s-%d.json" % (threads, run))) as f:
            for b in json.load(f)["benchmarks"]:
                name = b["name"].split("/iterations")[0]
                entry = rows.setdefault((name, threads), [])
                if "error_message" in b:
                    entry.append((None, b["error_message"]))
                else:
                    entry.append((b["chain/copy"], b["load"]))
print("%-36s %-8s %8s   %-24s %s" % ("row", "threads", "median", "runs", "load as each run's row ended"))
for (name, threads), entry in rows.items():
    figures = [f for f, _ in entry if f is not None]
    errors = [e for f, e in entry if f is None]
    if errors:
        print("%-36s %-8s %8s   %s" % (name, threads, "error", errors[0]))
        continue
    print("%-36s %-8s %8.2f   %-24s %s" % (name, threads, statistics.median(figures),
                                          ", ".join("%.2f" % f for f in figures),
                                          ", ".join("%.1f" % l for _, l in entry)))
EOF
