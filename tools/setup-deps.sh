#!/usr/bin/env bash
# Installs the Debian packages the build needs, once. Idempotent: does
# nothing when everything is present. As root it runs apt-get; otherwise it
# prints the command to run and fails.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libogg-dev libvorbis-dev
  libgl-dev libgl1-mesa-dri
  clang libclang-rt-dev lld
  libfreetype-dev fonts-dejavu-core
  xvfb xauth x11-apps xdotool
  python3
  locales
)

# A locale that writes numbers with a decimal comma, for the tests of a
# player whose locale writes 1,5.
COMMA_LOCALE=de_DE.UTF-8

has_comma_locale()
{
    locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'
}

make_comma_locale()
{
    has_comma_locale && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "The locale $COMMA_LOCALE is missing (a test of numbers in a comma-decimal locale is skipped)." >&2
        echo "Run: sudo localedef -i de_DE -f UTF-8 $COMMA_LOCALE" >&2
        return 0
    fi
    echo "Generating the locale $COMMA_LOCALE"
    localedef -i de_DE -f UTF-8 "$COMMA_LOCALE"
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  make_comma_locale
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run: sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
make_comma_locale
