#!/usr/bin/env bash
# A script that draws: its screenshots are written in the format their names ask for (another
# extension is refused), and when it ends no thread is left running into the exit (the GL driver's
# threads included).
source "$(dirname "$0")/lib.sh" "$1"
cd "$work"
cat >draw.lua <<'LUA'
GameObject('camera'):AddComponent('Camera')  -- something to draw, so the GL context is made
App.RunFrames(2)
App.Screenshot('shot.png')
App.Screenshot('shot.JPEG')
local ok, err = pcall(App.Screenshot, 'shot.gif')
print(ok, err)
LUA
call exec draw.lua
[ "$status" = 0 ] || fail "exec draw.lua: exit $status: $err"
[ "$(head -c 4 shot.png | od -An -tx1 | tr -d ' ')" = 89504e47 ] || fail "shot.png is not PNG"
[ "$(head -c 3 shot.JPEG | od -An -tx1 | tr -d ' ')" = ffd8ff ] || fail "shot.JPEG is not JPEG"
[[ "$out" == "false"*"shot.gif ends in neither .png nor .jpg/.jpeg"* ]] || fail "shot.gif was not refused: $out"
[ ! -e shot.gif ] || fail "shot.gif was written"
if grep -q "still running at exit" <<<"$err"; then fail "threads left at exit: $err"; fi
finish
