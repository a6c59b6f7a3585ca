#!/usr/bin/env bash
# Makes docs/hud-townsperson.png: the game under a virtual display, started
# by the command line's quick start in the village's first room
# ("QuickStart Ostrel.odd Ostrel_Village 0 0"), with the HUD over the street
# (the stick figure's hearts and its coins, keys, ammunition and bombs in
# the game's pixel font) and the townsfolk strolling, each in the palette
# its GUID picks; a 4:3 picture inside coloured bars.
#   tools/hud-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/tools/screenshot-home.sh"
printf 'QuickStart: true\r\n\r\n[Video]\r\nFixedAspectRatio: 1.333333\r\nBackgroundColor: 0.100000,0.150000,0.400000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_SETTLE=0.5 SCREENSHOT_ARGS="QuickStart Ostrel.odd Ostrel_Village 0 0" \
  SCREENSHOT_INPUT="mousemove 5 5
keydown Left sleep ${HUD_WALK:-3} keyup Left" \
  "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/hud-townsperson.png" 7
