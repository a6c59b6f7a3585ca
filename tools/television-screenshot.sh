#!/usr/bin/env bash
# Makes docs/television.png and docs/television-crt-off.png: the game under
# a virtual display, started by the command line's quick start on the
# hills ("QuickStart Ostrel.odd Ostrel_Overworld 0 0"), once seen through
# the television (the curved glass with scanlines and mask
# inside its lit casing, bloom and FXAA) and once with the CRT simulation
# off (the plain frame fitted to the window with black bars).
#   tools/television-screenshot.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
shoot() {
  local out="$1" extra="$2"
  local home
  home="$(mktemp -d)"
  local config="$home/Documents/My Games/Palovex/Config"
  mkdir -p "$config"
  printf 'QuickStart: true\r\n\r\n[Video]\r\nFullscreen: false\r\nWidthWindowed: 1280\r\nHeightWindowed: 720\r\n%b' \
    "$extra" > "$config/Config.ini"
  SCREENSHOT_HOME="$home" SCREENSHOT_ARGS="QuickStart Ostrel.odd Ostrel_Overworld 0 0" "$ROOT/tools/screenshot.sh" "${BUILD:-$ROOT/build}" "$out" 6
  rm -rf "$home"
}
BUILD="${1:-$ROOT/build}"
shoot "$ROOT/docs/television.png" ''
shoot "$ROOT/docs/television-crt-off.png" 'CRTSim: false\r\n'
