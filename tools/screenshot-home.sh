# Sourced by the screenshot scripts: a fresh home for one run of the game
# (HOME_DIR, removed when the script ends) with its settings folder made
# (CONFIG, where the script writes Config.ini), needs_xdotool, which
# stops the script with a hint when xdotool (to press keys) is missing, and
# canvas_click.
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
