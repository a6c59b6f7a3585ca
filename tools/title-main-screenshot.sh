#!/usr/bin/env bash
# Makes docs/title-main.png: the game under a virtual display of
# 1920 x 1080 (16:9) in its default settings, after its intro, with Enter
# pressed on the title's press-start page: the main page's entries in
# their panel and the thumbnail's frame, both above the copyright line
# where the television shows it.
# Needs xdotool (Debian package "xdotool") to press the key.
#   tools/title-main-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/tools/screenshot-home.sh"
needs_xdotool
# Enter is held for a moment (a tap that starts and ends between two
# frames is not seen); the page is given time to fade in.
SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_SIZE=1920x1080 SCREENSHOT_SETTLE=4 SCREENSHOT_INPUT="keydown Return
sleep 0.3
keyup Return" \
  "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/title-main.png" 30
