#!/usr/bin/env bash
# Makes docs/german-help-page.png: the game in German (the Language setting
# "Deutsch") under a virtual display of 800 x 600, started straight into the
# Meadow's entry room (QuickStart), walked from the pause menu (Escape) with
# clicks on Optionen, Sprache and Hilfe: the translators' help in German,
# its umlauts, "ß" and quotation marks drawn by the menu font.
# Needs xdotool (Debian package "xdotool") to press the keys.
#   tools/german-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/tools/screenshot-home.sh"
needs_xdotool
printf 'QuickStart: true\r\nLanguage: Deutsch\r\n' > "$CONFIG/Config.ini"
shoot_pause_menu_page "${1:-$ROOT/build}" "$ROOT/docs/german-help-page.png" 512 384 512 471 512 522
