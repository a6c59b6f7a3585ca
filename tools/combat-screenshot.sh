#!/usr/bin/env bash
# Makes docs/combat-room.png: the game under a virtual display, started by
# the command line's quick start in the Meadow's second room
# ("QuickStart Ostrel.odd Ostrel_Start 1 0"), where the two walkers pace
# the floor; the stick figure, at the room's start point near the walker
# pacing on its left, steps up to it (Left) and swings its sword
# ("Interact", the E key, still held when the picture is taken, as the
# swing lasts a fifth of a second and each line of input is followed by a
# short wait): the blade out, the
# walker struck and knocked back, its name and health bar shown at the
# top, a 4:3 picture inside coloured bars.
# Needs xdotool (Debian package "xdotool") to press the keys.
#   tools/combat-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/tools/screenshot-home.sh"
needs_xdotool
printf 'QuickStart: true\r\n\r\n[Video]\r\nFixedAspectRatio: 1.333333\r\nBackgroundColor: 0.100000,0.150000,0.400000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_SETTLE="${COMBAT_SETTLE:-0}" \
  SCREENSHOT_ARGS="QuickStart Ostrel.odd Ostrel_Start 1 0" SCREENSHOT_INPUT="mousemove 5 5
keydown Left sleep ${COMBAT_WALK:-0.9} keyup Left
keydown e" \
  "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/combat-room.png" 6
