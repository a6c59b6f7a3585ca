#!/usr/bin/env bash
# Makes docs/world-cave.png: the first room of the Hollow Cave, its own back
# colour and tune, with the player at the cave's arrival point, the pop
# block over the way in and the two blobs on the floor beyond the
# crumbling bridge. The game runs under a virtual display, started by its
# command line's quick start in the cave, so no walk is needed.
#   tools/cave-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
. "$ROOT/tools/screenshot-home.sh"
printf 'QuickStart: true\r\n\r\n[Video]\r\nFixedAspectRatio: 1.333333\r\nBackgroundColor: 0.100000,0.150000,0.400000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_ARGS="QuickStart Ostrel.odd Ostrel_Cave 0 0" "$ROOT/tools/screenshot.sh" "$BUILD" "$ROOT/docs/world-cave.png" 10
