#!/usr/bin/env bash
# Makes docs/title-menu.png: the game under a virtual display after its
# maker-logo intro has run (4.5 s) and the title has come up from black
# (the run is given 40 s, for a slow start on a loaded machine):
# the game's logo over the world with the press-start and copyright lines;
# the picture is a 4:3 box inside dark bars.
#   tools/title-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/tools/screenshot-home.sh"
printf '[Video]\r\nFixedAspectRatio: 1.333333\r\nBackgroundColor: 0.050000,0.050000,0.080000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
SCREENSHOT_HOME="$HOME_DIR" "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/title-menu.png" 40
