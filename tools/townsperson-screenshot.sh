#!/usr/bin/env bash
# Makes docs/townsperson.png: the game under a virtual display, started by
# the command line's quick start in the village's second room
# ("QuickStart Ostrel.odd Ostrel_Village 1 0") in front of Marrow; the
# figure walks left past the travellers' lamp to the townsperson strolling
# there (TOWNSPERSON_WALK seconds of Left, 2.4 by default, meet it where
# its stroll has taken it) and "Interact" (E) opens its line, which shows
# over the street with the townsperson standing, turned to the figure; a
# 4:3 picture inside coloured bars.
#   tools/townsperson-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/tools/screenshot-home.sh"
printf 'QuickStart: true\r\n\r\n[Video]\r\nFixedAspectRatio: 1.333333\r\nBackgroundColor: 0.100000,0.150000,0.400000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_SETTLE=2.5 SCREENSHOT_ARGS="QuickStart Ostrel.odd Ostrel_Village 1 0" \
  SCREENSHOT_INPUT="mousemove 5 5
keydown Left sleep ${TOWNSPERSON_WALK:-2.4} keyup Left sleep 0.3
key e" \
  "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/townsperson.png" 7
