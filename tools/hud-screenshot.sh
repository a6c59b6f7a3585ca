#!/usr/bin/env bash
# Makes docs/hud-townsperson.png: the game under a virtual display, started
# straight into the demo room (QuickStart), with the HUD over the room (the
# stick figure's hearts and its coins, keys, ammunition and bombs in the
# game's pixel font) and the townsperson right of the water strolling in
# the palette its GUID picks; a 4:3 picture inside coloured bars.
#   tools/hud-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
HOME_DIR="$(mktemp -d)"
trap 'rm -rf "$HOME_DIR"' EXIT
CONFIG="$HOME_DIR/Documents/My Games/Palovex/Config"
mkdir -p "$CONFIG"
printf 'QuickStart: true\r\n\r\n[Video]\r\nFixedAspectRatio: 1.333333\r\nBackgroundColor: 0.100000,0.150000,0.400000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
SCREENSHOT_HOME="$HOME_DIR" "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/hud-townsperson.png" 6
