#!/usr/bin/env bash
# Makes docs/gameplay.png: the game under a virtual display while the demo
# walker's "Recolour" timer has dressed it in blue (from four seconds into
# the game until its "Restore" timer gives its colours back a second and a
# half later), beside the other demo sprites and the sign's dialog. The
# picture keeps the play area's proportions (256 x 208) inside coloured
# bars.
#   tools/gameplay-screenshot.sh [build folder] [seconds]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
HOME_DIR="$(mktemp -d)"
trap 'rm -rf "$HOME_DIR"' EXIT
CONFIG="$HOME_DIR/Documents/My Games/ZOLT Base Game/Config"
mkdir -p "$CONFIG"
printf '[Video]\r\nFixedAspectRatio: 1.230769\r\nBackgroundColor: 0.100000,0.150000,0.400000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
SCREENSHOT_HOME="$HOME_DIR" "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/gameplay.png" "${2:-5}"
