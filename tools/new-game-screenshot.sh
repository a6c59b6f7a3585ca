#!/usr/bin/env bash
# Makes docs/new-game.png: the game under a virtual display in a fresh home,
# after its intro, with Enter pressed on the title's press-start page and
# again on its first entry, "New Game": the journey's first room, the HUD's
# number under the coins counting the three knives the campaign's set-up
# gives a new player.
# Needs xdotool (Debian package "xdotool") to press the keys.
#   tools/new-game-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/tools/screenshot-home.sh"
needs_xdotool
printf '[Video]\r\nFixedAspectRatio: 1.333333\r\nBackgroundColor: 0.100000,0.150000,0.400000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
# Each key is held for a moment (a tap that starts and ends between two
# frames is not seen); the pages are given time to fade in.
SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_SETTLE=${NEW_GAME_SETTLE:-5} SCREENSHOT_INPUT="keydown Return
sleep 0.3
keyup Return
sleep 3
keydown Return
sleep 0.3
keyup Return" \
  "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/new-game.png" 30
