#!/usr/bin/env bash
# Makes docs/sprites.png: the game under a virtual display showing the demo
# sprites (the walker in its own colours, recoloured by another subpalette
# and mirrored by facing left, and the blob) as their AI had them act when
# the sign's dialog stopped the world: a walker turned round, a throw with
# its held blob and released puff, and the spawner's three spawnlings. A
# 4:3 picture inside coloured bars.
#   tools/sprites-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
HOME_DIR="$(mktemp -d)"
trap 'rm -rf "$HOME_DIR"' EXIT
CONFIG="$HOME_DIR/Documents/My Games/ZOLT Base Game/Config"
mkdir -p "$CONFIG"
printf 'ShowFPS: true\r\n\r\n[Video]\r\nFixedAspectRatio: 1.333333\r\nBackgroundColor: 0.100000,0.150000,0.400000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
SCREENSHOT_HOME="$HOME_DIR" "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/sprites.png" 4
