#!/usr/bin/env bash
# The test programs leave a developer's home and temporary folder as they
# were: run with HOME on a home that holds a player's game files (settings,
# console history, log, a save, the folders named by user-dirs.dirs and the
# XDG variables) and a cache folder (XDG_CACHE_HOME, where the GL library
# would keep its shader cache), and TMPDIR on a folder whose name has a
# space and an apostrophe, the home is byte for byte the same afterwards
# and the temporary folder is empty again.
#
#   test-programs-home-test.sh PROGRAM:FILTER...
#
# Each argument is a test program and the gtest filter of the tests it runs.
set -uo pipefail

scratch=$(mktemp -d "${TMPDIR:-/tmp}/home-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
home="$scratch/a player's home"
temp="$scratch/a dev's tmp"
mkdir -p "$temp"

# A player's files in each product folder the tests' games use.
for product in Palovex "ZOLT Base Game"; do
    folder="$home/Documents/My Games/$product"
    mkdir -p "$folder/Config" "$folder/Logs" "$folder/Saves"
    printf '[General]\r\nLanguage: German\r\nQuickStart: false\r\n\r\n[Video]\r\nFullscreen: true\r\nWidthFullscreen: 1920\r\nHeightFullscreen: 1080\r\n' \
        >"$folder/Config/Config.ini"
    printf 'set QuickStart false\ndaily check\n' >"$folder/Config/ConsoleMemory.txt"
    printf 'The log of the player'"'"'s last game.\n' >"$folder/Logs/Log.txt"
    head -c 4096 /dev/urandom >"$folder/Saves/autosave.zsd"
done
mkdir -p "$home/.config" "$home/.cache"
printf 'XDG_DOCUMENTS_DIR="$HOME/Documents"\n' >"$home/.config/user-dirs.dirs"
cp -a "$home" "$scratch/before"

failures=0
for item in "$@"; do
    program=${item%%:*}
    filter=${item#*:}
    if ! HOME="$home" TMPDIR="$temp" XDG_CONFIG_HOME="$home/.config" XDG_DOCUMENTS_DIR="$home/Documents" \
        XDG_CACHE_HOME="$home/.cache" "$program" --gtest_filter="$filter" >"$scratch/out" 2>&1; then
        echo "FAIL: $(basename "$program") --gtest_filter=$filter failed:"
        tail -n 40 "$scratch/out"
        failures=$((failures + 1))
    fi
done

if ! diff -r "$scratch/before" "$home"; then
    echo "FAIL: the tests changed the home's files (above)"
    failures=$((failures + 1))
fi
left=$(ls -A "$temp")
if [ -n "$left" ]; then
    echo "FAIL: the tests left in the temporary folder: $left"
    failures=$((failures + 1))
fi

[ $failures -eq 0 ] || exit 1
echo "test programs: the home is as it was and the temporary folder empty"
