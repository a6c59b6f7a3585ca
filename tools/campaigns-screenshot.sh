#!/usr/bin/env bash
# Makes docs/campaign-list.png: the game under a virtual display of
# 1280 x 800 (16:10) in its default settings, from the title's press-start
# page through New Game to the list of campaigns, the first one
# highlighted and its name shown once more below the list. The game comes
# with one campaign, which New Game starts at once; so the run's Mods
# folder gets a second one, as a player's mod would bring it: the shipped
# campaign definition under another file name and title.
# Needs xdotool (Debian package "xdotool") to press the keys.
#   tools/campaigns-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
. "$ROOT/tools/screenshot-home.sh"
needs_xdotool
MODS="$HOME_DIR/Documents/My Games/Palovex/Mods"
mkdir -p "$MODS"
"$BUILD/bin/zpack" extract "$BUILD/run/Ostrel.zpk" "$HOME_DIR/shipped" Ostrel.odd > /dev/null
"$BUILD/bin/zpack" to-text "$HOME_DIR/shipped/Ostrel.odd" "$HOME_DIR/shipped/Ostrel.odd.xml"
sed 's/Name="Ostrel: the Lantern of Fennick"/Name="Fennick Again (a mod)"/' \
  "$HOME_DIR/shipped/Ostrel.odd.xml" > "$HOME_DIR/shipped/Again.odd.xml"
"$BUILD/bin/zpack" to-zdd "$HOME_DIR/shipped/Again.odd.xml" "$MODS/Fennick_Again.odd"
# Enter is held for a moment; accepting repeats nothing, and each page is
# given time to settle. Enter on the press-start page opens the main page
# with New Game highlighted (no game is in progress), Enter again the list.
press() {
  printf 'keydown Return\nsleep 0.3\nkeyup Return\nsleep 6\n'
}
INPUT="$(press)
$(press)"
SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_SIZE=1280x800 SCREENSHOT_SETTLE=2 SCREENSHOT_INPUT="$INPUT" \
  "$ROOT/tools/screenshot.sh" "$BUILD" "$ROOT/docs/campaign-list.png" 30
