#!/usr/bin/env bash
# Makes docs/accessibility-page.png: the game under a virtual display of
# 800 x 600, started straight into the Meadow's entry room (QuickStart),
# walked from the pause menu (Escape) with clicks on Options, Video and
# the video page's Accessibility, with the first colour-blindness mode
# (Protan) set in its settings: the mode's text ends before the correction
# row's label.
# Needs xdotool (Debian package "xdotool") to press the keys.
#   tools/accessibility-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/tools/screenshot-home.sh"
needs_xdotool
printf 'QuickStart: true\r\n\r\n[Accessibility]\r\nColorBlindType: 1\r\n' > "$CONFIG/Config.ini"
# Entries are clicked where they stand, as tools/tuner-screenshot.sh does
# (a held arrow key may repeat on a loaded machine); the pause key is held
# for a moment. The menu canvas fills the 800 x 600 screen.
click() { canvas_click "$1" "$2" 0.78125; }
INPUT="mousemove 5 5
keydown Escape
sleep 0.3
keyup Escape
sleep 5
$(click 512 384)
$(click 512 328)
$(click 512 468)
mousemove 5 5"
SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_SIZE=800x600 SCREENSHOT_SETTLE=3 SCREENSHOT_INPUT="$INPUT" \
  "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/accessibility-page.png" 30
