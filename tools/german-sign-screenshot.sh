#!/usr/bin/env bash
# Makes docs/german-sign.png: the game in German (the Language setting
# "Deutsch") under a virtual display, started straight into the Meadow's
# entry room (QuickStart), the player walked up to the sign by the path
# (Right) and reading it with "Interact" (E): the sign's first page in
# German typed out in the dialog box, a 4:3 picture inside coloured bars.
# Needs xdotool (Debian package "xdotool") to press the keys.
#   tools/german-sign-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/tools/screenshot-home.sh"
needs_xdotool
printf 'QuickStart: true\r\nLanguage: Deutsch\r\n\r\n[Video]\r\nFixedAspectRatio: 1.333333\r\nBackgroundColor: 0.100000,0.150000,0.400000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
# Each key is held for a moment, as a player presses it (a tap that starts
# and ends between two frames is not seen).
SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_SETTLE=3 SCREENSHOT_INPUT="mousemove 100 100
keydown Right sleep 0.3 keyup Right
keydown e sleep 0.2 keyup e" \
  "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/german-sign.png" 5
