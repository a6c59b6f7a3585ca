#!/usr/bin/env bash
# Makes docs/village.png: the game under a virtual display, started by the
# command line's quick start in the village's second room
# ("QuickStart Ostrel.odd Ostrel_Village 1 0") at the start point in front
# of Marrow, the keeper; "Interact" (E) opens his dialog, which shows over
# the street at dusk with the travellers' lamp, the townsfolk and the
# keeper's house; a 4:3 picture inside coloured bars.
#   tools/village-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
GAME_DIR="$BUILD/run"
[ -x "$GAME_DIR/palovex" ] || { echo "no game at $GAME_DIR/palovex (build first)" >&2; exit 1; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
CONFIG="$WORK/home/Documents/My Games/Palovex/Config"
mkdir -p "$CONFIG"
printf 'QuickStart: true\r\n\r\n[Video]\r\nFixedAspectRatio: 1.333333\r\nBackgroundColor: 0.100000,0.150000,0.400000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
cat > "$WORK/grab.sh" <<INNER
#!/usr/bin/env bash
cd "$GAME_DIR"
HOME="$WORK/home" ./palovex QuickStart Ostrel.odd Ostrel_Village 1 0 &
pid=\$!
sleep 6
xdotool key --delay 120 e
sleep 3
xwd -root -silent > "$WORK/screen.xwd"
kill \$pid 2>/dev/null || true
wait \$pid 2>/dev/null || true
INNER
chmod +x "$WORK/grab.sh"
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" "$WORK/grab.sh"
mkdir -p "$ROOT/docs"
python3 "$ROOT/tools/xwd2png.py" "$WORK/screen.xwd" "$ROOT/docs/village.png"
echo "wrote $ROOT/docs/village.png"
