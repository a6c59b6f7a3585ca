#!/usr/bin/env bash
# Makes docs/campaign-list.png: the game under a virtual display of
# 1280 x 800 (16:10) in its default settings, from the title's press-start
# page through New Game to the list of campaigns, the first one
# highlighted and its name shown once more below the list.
# Needs xdotool (Debian package "xdotool") to press the keys.
#   tools/campaigns-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/tools/screenshot-home.sh"
needs_xdotool
# Enter is held for a moment (a press that starts and ends between two
# frames is not seen); accepting repeats nothing, and each page is given
# time to settle. Enter on the press-start page opens the main page with
# New Game highlighted (no game is in progress), Enter again the list.
press() {
  printf 'keydown Return\nsleep 0.3\nkeyup Return\nsleep 6\n'
}
INPUT="$(press)
$(press)"
SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_SIZE=1280x800 SCREENSHOT_SETTLE=2 SCREENSHOT_INPUT="$INPUT" \
  "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/campaign-list.png" 30
