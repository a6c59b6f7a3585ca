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
  clang libclang-rt-dev
  libfreetype-dev fonts-dejavu-core
  xvfb xauth x11-apps xdotool
  python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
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
