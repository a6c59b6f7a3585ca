#!/usr/bin/env bash
# Makes docs/dialog.png: the game under a virtual display showing the demo
# sign's dialog to the walker, typed out in its box at the top of the play
# area with the two answers, the cursor and the accept prompt. The picture
# keeps the play area's proportions (256 x 208) inside coloured bars.
#   tools/dialog-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
HOME_DIR="$(mktemp -d)"
trap 'rm -rf "$HOME_DIR"' EXIT
CONFIG="$HOME_DIR/Documents/My Games/Palovex/Config"
mkdir -p "$CONFIG"
printf 'QuickStart: true\r\n\r\n[Video]\r\nFixedAspectRatio: 1.230769\r\nBackgroundColor: 0.100000,0.150000,0.400000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
SCREENSHOT_HOME="$HOME_DIR" "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/dialog.png" 10
