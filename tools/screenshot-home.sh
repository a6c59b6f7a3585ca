# Sourced by the screenshot scripts: a fresh home for one run of the game
# (HOME_DIR, removed when the script ends) with its settings folder made
# (CONFIG, where the script writes Config.ini), and needs_xdotool, which
# stops the script with a hint when xdotool (to press keys) is missing.
HOME_DIR="$(mktemp -d)"
trap 'rm -rf "$HOME_DIR"' EXIT
CONFIG="$HOME_DIR/Documents/My Games/Palovex/Config"
mkdir -p "$CONFIG"

needs_xdotool() {
  command -v xdotool > /dev/null || { echo "xdotool is missing: apt-get install xdotool" >&2; exit 1; }
}
