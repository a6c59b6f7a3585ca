#!/usr/bin/env bash
# Makes docs/cracked-wall.png: the game under a virtual display, started by
# the command line's quick start in the Meadow's lower room
# ("QuickStart Ostrel.odd Ostrel_Start 1 1"), where the hole from the room
# above comes down: the player on the shelf by the door to the hills, the
# cracked block that the sword breaks at the foot of the rock pillar on its
# right, the riveted plates that only a bomb opens on its left, and beyond
# the pillar the shelf's edge, the crumbling bridge over the trench and the
# floor under the hole; a 4:3 picture inside coloured bars.
#   tools/cracked-wall-screenshot.sh [build folder]
# CRACKED_SECONDS sets how long the game runs before the picture (8 s).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/tools/screenshot-home.sh"
printf 'QuickStart: true\r\n\r\n[Video]\r\nFixedAspectRatio: 1.333333\r\nBackgroundColor: 0.100000,0.150000,0.400000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_ARGS="QuickStart Ostrel.odd Ostrel_Start 1 1" \
  "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/cracked-wall.png" "${CRACKED_SECONDS:-8}"
