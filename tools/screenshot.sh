#!/usr/bin/env bash
# Runs the game under a virtual X display for a few seconds and stores a
# picture of its screen as PNG.
#   tools/screenshot.sh [build folder] [output.png] [seconds]
# SCREENSHOT_HOME names a prepared home folder (its settings) to run with;
# by default the game starts in an empty temporary home. SCREENSHOT_INPUT,
# when set, holds xdotool commands (one per line) sent to the display one
# second before the picture is taken: the player's keys and mouse.
# SCREENSHOT_SETTLE changes that last wait (seconds, 1 by default), e.g. to
# catch a motion while it goes on. SCREENSHOT_ARGS holds the game's command
# line, e.g. "QuickStart Ostrel.odd Ostrel_Village 0 0" to start in a room.
# SCREENSHOT_SCREEN sets the virtual display's size (1280x720 by default).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
OUT="${2:-$ROOT/docs/screenshot.png}"
SECONDS_TO_RUN="${3:-4}"
GAME_DIR="$BUILD/run"
[ -x "$GAME_DIR/palovex" ] || { echo "no game at $GAME_DIR/palovex (build first)" >&2; exit 1; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
GAME_HOME="${SCREENSHOT_HOME:-$WORK/home}"
SETTLE="${SCREENSHOT_SETTLE:-1}"
cat > "$WORK/grab.sh" <<INNER
#!/usr/bin/env bash
cd "$GAME_DIR"
HOME="$GAME_HOME" ./palovex ${SCREENSHOT_ARGS:-} &
pid=\$!
if [ -n "\${SCREENSHOT_INPUT:-}" ]; then
  sleep "\$(( $SECONDS_TO_RUN - 1 ))"
  while IFS= read -r line; do
    [ -n "\$line" ] && xdotool \$line
    sleep 0.2
  done <<< "\$SCREENSHOT_INPUT"
  sleep "$SETTLE"
else
  sleep "$SECONDS_TO_RUN"
fi
xwd -root -silent > "$WORK/screen.xwd"
kill \$pid 2>/dev/null || true
wait \$pid 2>/dev/null || true
INNER
chmod +x "$WORK/grab.sh"
mkdir -p "$GAME_HOME"
export SCREENSHOT_INPUT="${SCREENSHOT_INPUT:-}"
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 ${SCREENSHOT_SCREEN:-1280x720}x24" "$WORK/grab.sh"
mkdir -p "$(dirname "$OUT")"
python3 "$ROOT/tools/xwd2png.py" "$WORK/screen.xwd" "$OUT"
echo "wrote $OUT"
