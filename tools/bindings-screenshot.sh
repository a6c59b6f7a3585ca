#!/usr/bin/env bash
# Makes docs/bindings-page.png: the game under a virtual display of
# 800 x 600, started straight into the Meadow's entry room (QuickStart),
# walked from the pause menu (Escape) with clicks on Options, Controls,
# Bindings and the Menus group: the header's two titles apart, the group's
# long mouse line shrunk only so far and the arrow below the list's
# window that shows more lines lie beyond it.
# Needs xdotool (Debian package "xdotool") to press the keys.
#   tools/bindings-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/tools/screenshot-home.sh"
needs_xdotool
printf 'QuickStart: true\r\n' > "$CONFIG/Config.ini"
shoot_pause_menu_page "${1:-$ROOT/build}" "$ROOT/docs/bindings-page.png" 512 384 512 440 512 300 109 293
