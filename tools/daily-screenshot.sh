#!/usr/bin/env bash
# Makes docs/daily-no-host.png: the game under a virtual display, started
# in the console, after "daily check" is typed with no DailiesHost set: the
# failure line shows at once. Each key is held for a moment, as a player
# presses it (a tap between two frames is not seen).
# Needs xdotool (Debian package "xdotool").
#   tools/daily-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/tools/screenshot-home.sh"
needs_xdotool
printf 'StartInConsole: true\r\n\r\n[Video]\r\nFixedAspectRatio: 1.333333\r\n' > "$CONFIG/Config.ini"
INPUT=""
for key in d a i l y space c h e c k Return; do
  INPUT+="keydown $key sleep 0.1 keyup $key"$'\n'
done
INPUT+="sleep 2"
SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_INPUT="$INPUT" \
  "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/daily-no-host.png" 14
