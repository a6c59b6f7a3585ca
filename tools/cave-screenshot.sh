#!/usr/bin/env bash
# Makes docs/world-cave.png: the first room of the Hollow Cave, its own back
# colour and tune, with the player at the cave's arrival point, the pop
# block over the way in, the two blobs on the floor beyond the crumbling
# bridge and the travellers' lamp, still dark, by the way on. The game runs
# under a virtual display, started by its command line's quick start in the
# cave, so no walk is needed.
# Then docs/cave-lamp.png: the same room's lamp lit. Started in the middle
# of the turret's room (1, 0), the figure walks back left (CAVE_WALK
# seconds of Left, 2.5 by default) into room (0, 0) past the lamp, turns
# to it and lights it with "Interact" (E): the flame flickers, the hearts
# are full again (a shot of the turret may have hit the figure on the way,
# whose name the HUD's bar then shows), and the prompt stands over the
# lamp. Needs xdotool (Debian package "xdotool") for the second picture.
#   tools/cave-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
. "$ROOT/tools/screenshot-home.sh"
printf 'QuickStart: true\r\n\r\n[Video]\r\nFixedAspectRatio: 1.333333\r\nBackgroundColor: 0.100000,0.150000,0.400000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_ARGS="QuickStart Ostrel.odd Ostrel_Cave 0 0" "$ROOT/tools/screenshot.sh" "$BUILD" "$ROOT/docs/world-cave.png" 10
needs_xdotool
# Each key is held for a moment, as a player presses it (a tap that starts
# and ends between two frames is not seen).
SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_ARGS="QuickStart Ostrel.odd Ostrel_Cave 1 0" SCREENSHOT_SETTLE=1.5 \
  SCREENSHOT_INPUT="mousemove 5 5
keydown Left sleep ${CAVE_WALK:-2.5} keyup Left sleep 0.8
keydown Right sleep 0.1 keyup Right sleep 0.3
keydown e sleep 0.2 keyup e" \
  "$ROOT/tools/screenshot.sh" "$BUILD" "$ROOT/docs/cave-lamp.png" 6
