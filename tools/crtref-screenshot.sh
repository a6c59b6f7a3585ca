#!/usr/bin/env bash
# Makes docs/crtref.png: the CRT reference pattern (colour bars, fine
# lines, grey ramp, grid and circles) in the world area of the game frame,
# seen through the television. The game starts straight into the demo room
# (quick start); the console (the grave key) runs "crtref" and closes
# again. The picture is a 4:3 box inside coloured bars.
# Needs xdotool (Debian package "xdotool") to type the command.
#   tools/crtref-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
command -v xdotool > /dev/null || { echo "xdotool is missing: apt-get install xdotool" >&2; exit 1; }
HOME_DIR="$(mktemp -d)"
trap 'rm -rf "$HOME_DIR"' EXIT
CONFIG="$HOME_DIR/Documents/My Games/Palovex/Config"
mkdir -p "$CONFIG"
printf 'QuickStart: true\r\n\r\n[Video]\r\nCRTSim: true\r\nFixedAspectRatio: 1.333333\r\nBackgroundColor: 0.100000,0.150000,0.400000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
# Keys held for a moment, as a player presses them (a tap that starts and
# ends between two frames is not seen).
SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_INPUT="mousemove 5 5
keydown grave
keyup grave
keydown c sleep 0.04 keyup c
keydown r sleep 0.04 keyup r
keydown t sleep 0.04 keyup t
keydown r sleep 0.04 keyup r
keydown e sleep 0.04 keyup e
keydown f sleep 0.04 keyup f
keydown Return
keyup Return
keydown grave
keyup grave" \
  "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/crtref.png" 7
