#!/usr/bin/env bash
# Makes docs/world-cave.png: the first room of the Hollow Cave, its own back
# colour and tune, with the player at the cave's arrival point, the pop
# block over the way in and the two blobs on the floor beyond the
# crumbling bridge. The game runs under a
# virtual display with a mod of the campaign definition (in the user's Mods
# folder, which the game searches first) whose entry is the cave, so no
# walk is needed.
#   tools/cave-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
HOME_DIR="$(mktemp -d)"
trap 'rm -rf "$HOME_DIR"' EXIT
GAMES="$HOME_DIR/Documents/My Games/Palovex"
mkdir -p "$GAMES/Config" "$GAMES/Mods"
printf 'QuickStart: true\r\n\r\n[Video]\r\nFixedAspectRatio: 1.333333\r\nBackgroundColor: 0.100000,0.150000,0.400000,1.000000\r\n' \
  > "$GAMES/Config/Config.ini"
sed 's|<Entry MapName="Ostrel_Start" MapX="0" MapY="0"/>|<Entry MapName="Ostrel_Cave" MapX="0" MapY="0"/>|' \
  "$ROOT/content/ostrel/Ostrel.odd.xml" > "$HOME_DIR/Ostrel.odd.xml"
grep -q 'MapName="Ostrel_Cave"' "$HOME_DIR/Ostrel.odd.xml"
"$BUILD/bin/zpack" to-zdd "$HOME_DIR/Ostrel.odd.xml" "$GAMES/Mods/Ostrel.odd"
SCREENSHOT_HOME="$HOME_DIR" "$ROOT/tools/screenshot.sh" "$BUILD" "$ROOT/docs/world-cave.png" 10
