#!/usr/bin/env bash
# Makes docs/refill.png: the game under a virtual display, started by the
# command line's quick start in the village's second room
# ("QuickStart Ostrel.odd Ostrel_Village 1 0") in front of Marrow, the
# keeper. "Interact" (E) opens his dialog, Enter turns its pages and takes
# "I'll fetch it": the satchel of three bombs. The bomb key (Q) throws all
# three into the street, and "Interact" again: Marrow fills the satchel
# again, his line typed out in its box, the HUD's bomb count back at three.
# The picture keeps the play area's proportions (256 x 208) inside coloured
# bars.
# Needs xdotool (Debian package "xdotool") to press the keys.
#   tools/refill-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/tools/screenshot-home.sh"
needs_xdotool
printf 'QuickStart: true\r\n\r\n[Video]\r\nFixedAspectRatio: 1.230769\r\nBackgroundColor: 0.100000,0.150000,0.400000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
# Each key is held for a moment, as a player presses it (a tap that starts
# and ends between two frames is not seen); each page is given time to be
# typed out before the next press, and each bomb to go off.
press() { printf 'keydown %s sleep 0.15 keyup %s\nsleep %s\n' "$1" "$1" "$2"; }
INPUT="mousemove 5 5
$(press e 2.5)
$(press Return 2.5)
$(press Return 2.5)
$(press Return 2.5)
$(press Return 2.5)
$(press Return 1.0)
$(press q 1.2)
$(press q 1.2)
$(press q 2.0)
$(press e 0.1)"
SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_SETTLE=3 SCREENSHOT_ARGS="QuickStart Ostrel.odd Ostrel_Village 1 0" \
  SCREENSHOT_INPUT="$INPUT" "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/refill.png" 7
