#!/usr/bin/env bash
# `vantaro run --window` under a virtual X server: the window opens with a GLES context, the frames
# run and the screenshot is the window's frame; a closed display fails with a message, not a crash.
# Sound: with SDL's dummy audio driver the device opens and the demo's music plays without an
# audio warning or error; with no driver that works, the run warns once and goes on silent.
set -uo pipefail
vantaro=$1
src=$2
staged=$3
work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/xvfb.sh"
start_xvfb 1280x720 "$work/xvfb.log"
mkdir -p "$work/packaged"
cp -r "$src/demo/data/." "$work/packaged/"
"$vantaro" pack "$src/demo/src" "$work/packaged/RES/Android" >/dev/null
SDL_AUDIODRIVER=dummy "$vantaro" run --window --size 640x360 --data "$work/packaged" --persistent "$work/p" \
  --until "UIStart: splash" --seconds 60 --screenshot "$work/shot.png" >"$work/out.txt" 2>&1
status=$?
[ $status = 0 ] || { cat "$work/out.txt"; echo "run --window exited $status"; exit 1; }
grep -qE "ran [1-9][0-9]* frames" "$work/out.txt" || { cat "$work/out.txt"; echo "frames missing"; exit 1; }
grep -qF "window: 640x360 on x11" "$work/out.txt" || { cat "$work/out.txt"; echo "not an X11 window"; exit 1; }
# The screen takes the window's size.
size=$(/usr/bin/python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$work/shot.png")
[ "$size" = 640x360 ] || { echo "screenshot is $size, not 640x360"; exit 1; }
# Without a display: a clear message and exit 1.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$vantaro" run --window --data "$work/packaged" --persistent "$work/p" --frames 1 2>&1)
status=$?
[ $status = 1 ] || { echo "$out"; echo "no display: exit $status, not 1"; exit 1; }
grep -qF "no display to open a window on" <<<"$out" || { echo "$out"; echo "no display: no message"; exit 1; }
# The staged demo (its Ogg clips included) into its menu, where the music plays.
SDL_AUDIODRIVER=dummy "$vantaro" run --window --size 640x360 --data "$staged" --persistent "$work/p2" \
  --until "Demo: menu" --seconds 60 >"$work/sound.txt" 2>&1
status=$?
[ $status = 0 ] || { cat "$work/sound.txt"; echo "run --window (dummy audio) exited $status"; exit 1; }
grep -qF "audio: dummy device, " "$work/sound.txt" || { cat "$work/sound.txt"; echo "no dummy audio device"; exit 1; }
if grep -E '^\[[WE]\].*(audio|sound|AudioManager)' "$work/sound.txt"; then echo "audio warnings or errors"; exit 1; fi
SDL_AUDIODRIVER=no-such-driver "$vantaro" run --window --size 640x360 --data "$staged" --persistent "$work/p2" \
  --until "Demo: menu" --seconds 60 >"$work/silent.txt" 2>&1
status=$?
[ $status = 0 ] || { cat "$work/silent.txt"; echo "run --window without audio exited $status"; exit 1; }
warnings=$(grep -c "audio: no sound device" "$work/silent.txt")
[ "$warnings" = 1 ] || { cat "$work/silent.txt"; echo "$warnings warnings about the sound device, not 1"; exit 1; }
echo "window ok"
