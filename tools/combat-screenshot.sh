#!/usr/bin/env bash
# Makes docs/combat-room.png: the game under a virtual display, started by
# the quick start at the campaign's entry (every start of the Meadow's
# first area begins there, by the entry room's left wall); the stick figure
# runs right, jumps the pool (taking the coin over it) and then the spike
# pit into the Meadow's second room, where a walker paces the floor,
# runs on at it swinging its sword ("Interact", the E key) and swings
# again as it stops (the key still held when the picture is taken, as the
# swing lasts a fifth of a second and each line of input is followed by a
# short wait): the blade out, the walker struck and knocked back, its name
# and health bar shown at the top, a 4:3 picture inside coloured bars.
# The keys go in as time passes, not as the game steps, so a slow machine
# may want the run before the first swing changed (COMBAT_RUN, seconds).
# The figure runs 64 pixels a second from x 24. Both jumps are held for a
# full jump: the pool's leaves the floor just before the pool (x 96 to
# 136); the pit's must leave it late enough that the figure comes down
# past the end of the one-way ledge above (x 128 to 176), or it lands on
# the ledge and drops from its end into the pit, and before the pit's
# edge (x 224), far enough on that it comes down beyond the pit (x 248).
# The wait before each jump is set in the middle of what worked on a
# loaded machine.
# Needs xdotool (Debian package "xdotool") to press the keys.
#   tools/combat-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/tools/screenshot-home.sh"
needs_xdotool
printf 'QuickStart: true\r\n\r\n[Video]\r\nFixedAspectRatio: 1.333333\r\nBackgroundColor: 0.100000,0.150000,0.400000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_SETTLE="${COMBAT_SETTLE:-0}" SCREENSHOT_INPUT="mousemove 5 5
keydown Right sleep 0.95 keydown space
sleep 0.3 keyup space
sleep 1.15 keydown space
sleep 0.3 keyup space
sleep ${COMBAT_RUN:-0.35} keydown e sleep 0.1 keyup e
keyup Right keydown e" \
  "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/combat-room.png" 8
