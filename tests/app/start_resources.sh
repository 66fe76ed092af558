#!/usr/bin/env bash
# Bundle names with dots inside a segment, web bundles on a first launch, and the start screen's
# retries, as scripts meet them: each case is a packaged demo whose in-process development server
# (App.Launch starts it on loopback) serves what the case needs, driven by a script through
# `vantaro exec`.
#   start_resources.sh VANTARO SRC CASE    CASE: names | retries
set -euo pipefail
vantaro=$1
src=$2
case=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pkg=$work/packaged
mkdir -p "$pkg"
cp -r "$src/demo/data/." "$pkg/"

# The app's resources with a bundle named as `vantaro pack` allows: "skin..v2.ab".
cp -r "$src/demo/src" "$work/app"
mkdir -p "$work/app/bundles/skin"
echo '{"name": "skin..v2"}' >"$work/app/bundles/skin/bundle.json"
echo "skin two" >"$work/app/bundles/skin/note.txt"
"$vantaro" pack "$work/app" "$pkg/RES/Android" >/dev/null
# The server's: version 2, the skin bundle changed.
cp -r "$work/app" "$work/newer"
echo '{"resVersion": 2}' >"$work/newer/version.json"
echo "skin two, updated" >"$work/newer/bundles/skin/note.txt"
"$vantaro" pack "$work/newer" "$pkg/server/res" >/dev/null
# Web bundles at version 0, as a server has them before its first web-bundle release: the answer
# says absProper, so no fix-up runs and the local web-bundle manifest stays empty.
mkdir -p "$work/web/bundles/web" "$work/web/bundles/look"
echo "hello from the web" >"$work/web/bundles/web/greeting.txt"
echo '{"name": "look..v2"}' >"$work/web/bundles/look/bundle.json"
echo "a second look" >"$work/web/bundles/look/note.txt"
"$vantaro" pack "$work/web" "$pkg/server/abs" >/dev/null
echo '{}' >"$pkg/server/version.json"

if [ "$case" = retries ]; then
  # One file of the update does not match its digest until the script puts the right one back.
  cp "$pkg/server/res/skin..v2.ab" "$work/good.ab"
  printf 'damaged' >>"$pkg/server/res/skin..v2.ab"
  export SERVED_FILE="$pkg/server/res/skin..v2.ab" GOOD_FILE="$work/good.ab"
fi
"$vantaro" exec "$src/tests/app/start_$case.lua" --data "$pkg"
