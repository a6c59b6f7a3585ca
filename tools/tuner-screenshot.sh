#!/usr/bin/env bash
# Makes docs/tuner-page.png: the game under a virtual display, started
# straight into the Meadow's entry room (QuickStart), walked from the
# pause menu through Options and the television menu to the screen-shape
# tuner page, the pointer resting on its overscan row.
# Needs xdotool (Debian package "xdotool") to press the keys.
#   tools/tuner-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/tools/screenshot-home.sh"
needs_xdotool
printf 'QuickStart: true\r\n\r\n[Video]\r\nFixedAspectRatio: 1.333333\r\nBackgroundColor: 0.050000,0.050000,0.080000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
# After the pause key each entry is clicked where it stands rather
# than reached with arrow keys: a held arrow repeats (on a loaded machine a
# short hold may last long enough) and a lost one leaves the walk on the
# wrong entry, while a click that comes too early or too late hits no
# entry and accepts nothing. The button is held for a moment (a click that
# starts and ends between two frames is not seen) and each page is given
# time to fade in. Menu canvas points (1024 x 768) map to the 960 x 720
# box that starts at x = 160 of the 1280 x 720 screen.
screen() {
  awk -v x="$1" -v y="$2" 'BEGIN { printf "%d %d", 160 + x * 0.9375, y * 0.9375 }'
}
click() {
  printf 'mousemove %s\nsleep 0.5\nmousedown 1\nsleep 0.3\nmouseup 1\nsleep 6\n' "$(screen "$1" "$2")"
}
# Pause (Escape), then Options; the options page: CRT; the television
# menu: Shape; the shape page: the pointer rests on the overscan row.
INPUT="mousemove 5 5
keydown Escape
sleep 0.3
keyup Escape
sleep 6
$(click 512 384)
$(click 512 244)
$(click 512 256)
mousemove $(screen 300 92)
sleep 0.5
mousemove $(screen 304 92)"
SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_SETTLE=2 SCREENSHOT_INPUT="$INPUT" \
  "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/tuner-page.png" 12
