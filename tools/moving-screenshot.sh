#!/usr/bin/env bash
# Makes docs/player-moving.png: the game under a virtual display, started
# straight into the Meadow's entry room (QuickStart), where the stick
# figure runs to the right (the Right key held) and jumps (Space) over the
# pool: the picture is taken while it moves, its motion trail behind it, a
# 4:3 box inside coloured bars.
# Needs xdotool (Debian package "xdotool") to press the keys.
#   tools/moving-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/tools/screenshot-home.sh"
needs_xdotool
printf 'QuickStart: true\r\n\r\n[Video]\r\nFixedAspectRatio: 1.333333\r\nBackgroundColor: 0.100000,0.150000,0.400000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
# A second of running from the start point to the pool's edge, then the
# jump key held; the picture follows a moment later, while the figure is
# still on its way over the pool.
SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_SETTLE="${MOVING_SETTLE:-0.3}" SCREENSHOT_INPUT="mousemove 5 5
keydown Right sleep ${MOVING_RUN:-1.0} keydown space" \
  "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/player-moving.png" 10
