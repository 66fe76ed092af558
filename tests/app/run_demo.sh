#!/usr/bin/env bash
# The program end to end: pack the demo's sources, stage its packaged folder and run the app for a
# number of frames; the entry script must load its bundle, require a module and tick.
set -euo pipefail
vantaro=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/packaged"
cp -r "$src/demo/data/." "$work/packaged/"
"$vantaro" pack "$src/demo/src" "$work/packaged/RES/Android" >/dev/null
out=$("$vantaro" run --data "$work/packaged" --persistent "$work/persistent" --frames 125 2>&1)
echo "$out"
for expected in "channel environment: demo" "Main: Welcome to the satellite demo." \
                "Greeter: hello from the 'demo' build" "Main: 120 frames" "ran 125 frames"; do
  grep -qF "$expected" <<<"$out" || { echo "missing: $expected"; exit 1; }
done
if grep -q '^\[E\]' <<<"$out"; then echo "error lines in the output"; exit 1; fi
test -f "$work/persistent/vantaro.log"
