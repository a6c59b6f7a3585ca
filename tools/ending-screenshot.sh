#!/usr/bin/env bash
# Makes docs/ending.png and docs/german-ending.png: the end of the demo
# campaign, the credits room of the Hollow Cave with "THE END" on its wall
# (in German "ENDE": the words come from the string tables in the player's
# language) and the credits' first page, which opens by itself a moment
# after the room is entered. The game runs under a virtual display, once
# in English and once with the Language setting "Deutsch", started by its
# command line's quick start in the credits room, so no walk through the
# cave is needed.
#   tools/ending-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
. "$ROOT/tools/screenshot-home.sh"
# shoot LANGUAGE-LINE PICTURE
shoot() {
  printf 'QuickStart: true\r\n%s\r\n[Video]\r\nFixedAspectRatio: 1.333333\r\nBackgroundColor: 0.100000,0.150000,0.400000,1.000000\r\n' \
    "$1" > "$CONFIG/Config.ini"
  SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_ARGS="QuickStart Ostrel.odd Ostrel_Cave 4 0" "$ROOT/tools/screenshot.sh" "$BUILD" "$2" 12
}
shoot "" "$ROOT/docs/ending.png"
shoot "Language: Deutsch" "$ROOT/docs/german-ending.png"
