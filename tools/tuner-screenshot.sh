#!/usr/bin/env bash
# Makes docs/tuner-page.png: the game under a virtual display, walked by
# keys from the title (after the intro and the fade from black) through
# Options and the television menu to the screen-shape tuner page, with the
# overscan row selected over the running, undimmed picture.
# Needs xdotool (Debian package "xdotool") to press the keys.
#   tools/tuner-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
command -v xdotool > /dev/null || { echo "xdotool is missing: apt-get install xdotool" >&2; exit 1; }
HOME_DIR="$(mktemp -d)"
trap 'rm -rf "$HOME_DIR"' EXIT
CONFIG="$HOME_DIR/Documents/My Games/Palovex/Config"
mkdir -p "$CONFIG"
printf '[Video]\r\nFixedAspectRatio: 1.333333\r\nBackgroundColor: 0.050000,0.050000,0.080000,1.000000\r\n' \
  > "$CONFIG/Config.ini"
# Each key is held for a moment, as a player presses it, and each page is
# given time to fade in. Title: press start, then Options (below New
# Game); options: CRT (below Game); television menu: down from Back wraps
# to the switch, then Shape; shape page: down twice to the overscan row.
press() { printf 'keydown %s\nsleep 0.3\nkeyup %s\nsleep 4\n' "$1" "$1"; }
INPUT="mousemove 5 5
$(press Return)
$(press Down)
$(press Return)
$(press Down)
$(press Return)
$(press Down)
$(press Down)
$(press Return)
$(press Down)
$(press Down)"
SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_INPUT="$INPUT" \
  "$ROOT/tools/screenshot.sh" "${1:-$ROOT/build}" "$ROOT/docs/tuner-page.png" 50
