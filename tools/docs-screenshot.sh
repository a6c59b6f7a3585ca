#!/usr/bin/env bash
# Makes docs/screenshot.png: the game under a virtual display with the
# console open, the frame rate shown and a 4:3 picture inside a coloured
# background.
#   tools/docs-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
HOME_DIR="$(mktemp -d)"
trap 'rm -rf "$HOME_DIR"' EXIT
CONFIG="$HOME_DIR/Documents/My Games/Palovex/Config"
mkdir -p "$CONFIG"
printf 'StartInConsole: true\r\nShowFPS: true\r\n\r\n[Video]\r\nFixedAspectRatio: 1.333333\r\nBackgroundColor: 0.100000,0.150000,0.400000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
SCREENSHOT_HOME="$HOME_DIR" "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/screenshot.png" 4
