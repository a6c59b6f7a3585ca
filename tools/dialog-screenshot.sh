#!/usr/bin/env bash
# Makes docs/dialog.png: the game under a virtual display, started by the
# command line's quick start in the village's second room
# ("QuickStart Ostrel.odd Ostrel_Village 1 0") in front of Marrow, the
# keeper. "Interact" (E) opens his dialog and Enter turns the greeting's two
# pages: his question typed out in its box at the top of the play area with
# the two answers ("I'll fetch it", "Tell me more"), the cursor and the
# accept prompt. The picture keeps the play area's proportions (256 x 208)
# inside coloured bars.
# Needs xdotool (Debian package "xdotool") to press the keys.
#   tools/dialog-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/tools/screenshot-home.sh"
needs_xdotool
printf 'QuickStart: true\r\n\r\n[Video]\r\nFixedAspectRatio: 1.230769\r\nBackgroundColor: 0.100000,0.150000,0.400000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
# Each key is held for a moment, as a player presses it (a tap that starts
# and ends between two frames is not seen); each page is given time to be
# typed out before the next press.
SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_SETTLE=3 SCREENSHOT_ARGS="QuickStart Ostrel.odd Ostrel_Village 1 0" \
  SCREENSHOT_INPUT="mousemove 5 5
keydown e sleep 0.1 keyup e
sleep 2.5
keydown Return sleep 0.1 keyup Return" \
  "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/dialog.png" 7
