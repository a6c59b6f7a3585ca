#!/usr/bin/env bash
# Makes docs/crtref.png: the CRT reference pattern (colour bars, fine
# lines, grey ramp, grid and circles) in the world area of the game frame,
# seen through the television. The game starts straight into the Meadow's
# entry room (quick start) with the console open (the setting
# "StartInConsole"); it runs "crtref" and is closed again with the grave
# key. The picture is a 4:3 box inside coloured bars.
# Needs xdotool (Debian package "xdotool") to type the command.
#   tools/crtref-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/tools/screenshot-home.sh"
needs_xdotool
printf 'QuickStart: true\r\nStartInConsole: true\r\n\r\n[Video]\r\nCRTSim: true\r\nFixedAspectRatio: 1.333333\r\nBackgroundColor: 0.100000,0.150000,0.400000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
# The console is open from the start: type the command, then close it.
INPUT=""
for key in c r t r e f Return; do
  INPUT+="keydown $key sleep 0.1 keyup $key"$'\n'
done
INPUT+="sleep 1"$'\n'"keydown grave sleep 0.1 keyup grave"$'\n'"sleep 2"
SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_INPUT="$INPUT" \
  "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/crtref.png" 14
