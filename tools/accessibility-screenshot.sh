#!/usr/bin/env bash
# Makes docs/accessibility-page.png: the game under a virtual display of
# 800 x 600, started straight into the Meadow's entry room (QuickStart),
# walked from the pause menu (Escape) with clicks on Options, Video and
# the video page's Accessibility, with the first colour-blindness mode
# (Protan) set in its settings: the mode's text ends before the correction
# row's label.
# Needs xdotool (Debian package "xdotool") to press the keys.
#   tools/accessibility-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/tools/screenshot-home.sh"
needs_xdotool
printf 'QuickStart: true\r\n\r\n[Accessibility]\r\nColorBlindType: 1\r\n' > "$CONFIG/Config.ini"
shoot_pause_menu_page "${1:-$ROOT/build}" "$ROOT/docs/accessibility-page.png" 512 384 512 328 512 468
