# Sourced by the screenshot scripts: a fresh home for one run of the game
# (HOME_DIR, removed when the script ends) with its settings folder made
# (CONFIG, where the script writes Config.ini), needs_xdotool, which
# stops the script with a hint when xdotool (to press keys) is missing,
# canvas_click and shoot_pause_menu_page.
HOME_DIR="$(mktemp -d)"
trap 'rm -rf "$HOME_DIR"' EXIT
CONFIG="$HOME_DIR/Documents/My Games/Palovex/Config"
mkdir -p "$CONFIG"

needs_xdotool() {
  command -v xdotool > /dev/null || { echo "xdotool is missing: apt-get install xdotool" >&2; exit 1; }
}

# The xdotool lines of a click on the menu canvas's point (x, y) when the
# canvas (1024 x 768) fills a 4:3 screen SCALE times its size: the pointer
# moves there, the button is held for a moment (a press that starts and
# ends between two frames is not seen) and the next page is given time to
# fade in.
#   canvas_click X Y SCALE
canvas_click() {
  printf 'mousemove %s\nsleep 0.5\nmousedown 1\nsleep 0.3\nmouseup 1\nsleep 5\n' \
    "$(awk -v x="$1" -v y="$2" -v s="$3" 'BEGIN { printf "%d %d", x * s, y * s }')"
}

# Runs the game (QuickStart in Config.ini) under a virtual display of
# 800 x 600, opens the pause menu (the pause key held for a moment) and
# clicks the menu canvas's points in turn, then stores the picture.
# Entries are clicked where they stand, as tools/tuner-screenshot.sh does
# (a held arrow key may repeat on a loaded machine); the menu canvas fills
# the 800 x 600 screen.
#   shoot_pause_menu_page BUILD PICTURE X1 Y1 [X2 Y2 ...]
shoot_pause_menu_page() {
  local build="$1" picture="$2" input
  shift 2
  input="mousemove 5 5
keydown Escape
sleep 0.3
keyup Escape
sleep 5
"
  while [ $# -ge 2 ]; do
    input+="$(canvas_click "$1" "$2" 0.78125)
"
    shift 2
  done
  input+="mousemove 5 5"
  SCREENSHOT_HOME="$HOME_DIR" SCREENSHOT_SIZE=800x600 SCREENSHOT_SETTLE=3 SCREENSHOT_INPUT="$input" \
    "$ROOT/tools/screenshot.sh" "$build" "$picture" 30
}
