#!/usr/bin/env bash
# Makes docs/combat-room.png: the game under a virtual display, started
# straight into the demo room (QuickStart), where the stick figure throws a
# bomb ("Bomb", the Q key) a second before the picture: the bomb on its
# way, the enemy standing guard right of the pool, the two switches (one on
# the floor at the left, one up on the platform) and the gate closing the
# opening on the right, a 4:3 picture inside coloured bars.
#   tools/combat-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
HOME_DIR="$(mktemp -d)"
trap 'rm -rf "$HOME_DIR"' EXIT
CONFIG="$HOME_DIR/Documents/My Games/Palovex/Config"
mkdir -p "$CONFIG"
printf 'QuickStart: true\r\n\r\n[Video]\r\nFixedAspectRatio: 1.333333\r\nBackgroundColor: 0.100000,0.150000,0.400000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_INPUT="key --delay 120 q" \
  "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/combat-room.png" 5
