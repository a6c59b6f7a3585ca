#!/usr/bin/env bash
# The game's peak memory to the title under X, as docs/effects.md gives it:
# the game started in a fresh home (default settings, the log on) in a
# virtual X display of 1280 x 720 (xvfb-run, as tools/screenshot.sh runs
# it), under `/usr/bin/time -v`; once its log says the initialisation is
# done, the intro plays out (INTRO seconds, 8 by default: it takes about
# 5.5) with the title shown after it, then the game is asked to end
# (SIGTERM) and its "Maximum resident set size" is printed in kB and in MB
# (kB / 1024). Several runs: RUNS (3 by default). Each run starts with an
# empty shader cache of its own (MESA_SHADER_CACHE_DIR), as a first start
# after the shaders changed: the driver then compiles every shader, which
# takes about 7 MB more at the peak than a start that finds them cached;
# WARM=1 keeps the usual cache.
#   tools/peak-memory.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
GAME_DIR="$BUILD/run"
INTRO="${INTRO:-8}"
RUNS="${RUNS:-3}"
SIZE="${SIZE:-1280x720}"
[ -x "$GAME_DIR/palovex" ] || { echo "no game at $GAME_DIR/palovex (build first)" >&2; exit 1; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cat > "$WORK/run.sh" <<'INNER'
#!/usr/bin/env bash
# $1: the game's folder, $2: its home, $3: time's report, $4: seconds after the initialisation
cd "$1"
log="$2/Documents/My Games/Palovex/Logs/Log.txt"
HOME="$2" /usr/bin/time -v -o "$3" ./palovex > /dev/null 2>&1 &
timer=$!
for _ in $(seq 1 1200); do
  grep -q "Initialization took" "$log" 2>/dev/null && break
  sleep 0.1
done
sleep "$4"
game="$(pgrep -P "$timer" || true)"
[ -n "$game" ] && kill -TERM "$game"
wait "$timer" || true
INNER
chmod +x "$WORK/run.sh"
for run in $(seq 1 "$RUNS"); do
  home="$WORK/home-$run"
  mkdir -p "$home/Documents/My Games/Palovex/Config"
  printf 'DoLogging: true\r\n' > "$home/Documents/My Games/Palovex/Config/Config.ini"
  load="$(cut -d' ' -f1 /proc/loadavg)"
  if [ -z "${WARM:-}" ]; then
    mkdir -p "$WORK/cache-$run"
    export MESA_SHADER_CACHE_DIR="$WORK/cache-$run"
  fi
  SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 ${SIZE}x24" "$WORK/run.sh" "$GAME_DIR" "$home" "$WORK/time-$run.txt" "$INTRO"
  kb="$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$WORK/time-$run.txt")"
  echo "run $run: peak $kb kB = $(awk -v k="$kb" 'BEGIN { printf "%.1f", k / 1024 }') MB (load $load)"
done
