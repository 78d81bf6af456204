#!/usr/bin/env bash
# Takes the pictures of the user manual (help/images/*.png) from the program
# itself, offscreen, on a private test server with a small club: run it
# after changing a window the manual shows, and commit the pictures. A new
# picture is also listed in src/help/help.qrc (the help test checks that
# every picture a page shows is there).
#
#   scripts/help-screenshots.sh [BUILD_FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
flock /tmp/tesselmar-build.lock cmake --build "$build" -j2 --target help-screenshots
# A screen of 1280 × 800, so no window is cut to the offscreen platform's
# default 800 × 600.
screen=$(mktemp --suffix=.json)
trap 'rm -f "$screen"' EXIT
printf '{"screens":[{"name":"ecra","x":0,"y":0,"width":1280,"height":800,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]}' >"$screen"
QT_QPA_PLATFORM="offscreen:configfile=$screen" "$build/bin/help-screenshots" "$root/help/images"
