#!/usr/bin/env bash
# Makes docs/world-room.png: the game under a virtual display, started
# straight into the Meadow's entry room (QuickStart): the tiles of its three
# layers, the water animating, the player standing on the floor by the left
# wall, facing the ladder and the sign,
# the heart on the platform and the coins over the ledge and the pool, a 4:3
# picture inside coloured bars.
#   tools/world-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/tools/screenshot-home.sh"
printf 'QuickStart: true\r\n\r\n[Video]\r\nFixedAspectRatio: 1.333333\r\nBackgroundColor: 0.100000,0.150000,0.400000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
SCREENSHOT_HOME="$HOME_DIR" "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/world-room.png" 5
