#!/usr/bin/env bash
# Makes docs/screenshot.png: the game under a virtual display, started
# straight into the Meadow's entry room (QuickStart) with the console open
# (the setting "StartInConsole") over it, "listconfigdeltas" typed: the
# settings this run changed, among them ShowFPS, whose frame-rate line sits
# under the console. A 4:3 picture inside a coloured background.
# Needs xdotool (Debian package "xdotool") to type the command.
#   tools/docs-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/tools/screenshot-home.sh"
needs_xdotool
printf 'QuickStart: true\r\nStartInConsole: true\r\nShowFPS: true\r\n\r\n[Video]\r\nFixedAspectRatio: 1.333333\r\nBackgroundColor: 0.100000,0.150000,0.400000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
# Each key is held for a moment, as a player presses it.
INPUT=""
for key in l i s t c o n f i g d e l t a s Return; do
  INPUT+="keydown $key sleep 0.1 keyup $key"$'\n'
done
INPUT+="sleep 1"
SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_INPUT="$INPUT" \
  "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/screenshot.png" 8
