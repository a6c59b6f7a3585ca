#!/usr/bin/env bash
# Makes docs/german-door.png: the game in German (the Language setting
# "Deutsch") under a virtual display, started by the command line's quick
# start in the Meadow's lower room ("QuickStart Ostrel.odd Ostrel_Start 1
# 1"), the player walked (Right) from the shelf's start point onto the
# door to the hills: the door's prompt, the German name of the key that
# goes through it ("Pfeil hoch"), edged in black over the foot of the
# light rock pillar beside the door; a 4:3 picture inside coloured bars.
# Needs xdotool (Debian package "xdotool") to press the keys.
#   tools/german-door-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/tools/screenshot-home.sh"
needs_xdotool
printf 'QuickStart: true\r\nLanguage: Deutsch\r\n\r\n[Video]\r\nFixedAspectRatio: 1.333333\r\nBackgroundColor: 0.100000,0.150000,0.400000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
# Right is held for a moment, as a player presses it (a tap that starts
# and ends between two frames is not seen): the two tiles from the start
# point to the door.
SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_ARGS="QuickStart Ostrel.odd Ostrel_Start 1 1" SCREENSHOT_SETTLE=2 \
  SCREENSHOT_INPUT="mousemove 100 100
keydown Right sleep 0.25 keyup Right" \
  "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/german-door.png" 6
