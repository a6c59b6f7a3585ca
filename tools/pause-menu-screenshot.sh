#!/usr/bin/env bash
# Makes docs/pause-menu.png: the game under a virtual display (quick
# start: no intro, no title page) with the pause menu ("Resume", "Options",
# "Title") open over the Meadow's entry room. The player's Pause key
# (Escape) opens it, then the mouse rests on "Resume"; the picture is a
# 4:3 box inside coloured bars.
# Needs xdotool (Debian package "xdotool") to press the key.
#   tools/pause-menu-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/tools/screenshot-home.sh"
needs_xdotool
printf 'ShowFPS: true\r\nQuickStart: true\r\n\r\n[Video]\r\nFixedAspectRatio: 1.333333\r\nBackgroundColor: 0.100000,0.150000,0.400000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
# A key held for a moment, as a player presses it (a tap that starts and
# ends between two frames is not seen), then the pointer on "Resume": the
# canvas point (512, 328) of the 960 x 720 box that starts at x = 160.
SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_INPUT="mousemove 100 100
keydown Escape
keyup Escape
mousemove 640 307" \
  "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/pause-menu.png" 7
