#!/usr/bin/env bash
# run --watch on a copy of the demo's source, driven through --console: a change of the menu's
# welcome text in Main.lua restarts the app in place (same process) with the open screen kept and
# the new text on the menu; a change of UiKit (which offers __reload) is reloaded in place without a
# restart; a syntax error is not taken (the error names the source file and line, the old screen
# stays); fixing it reloads.
source "$(dirname "$0")/lib.sh" "$1"
data=$2
src=$3

cp -r "$src" "$work/src"
mkfifo "$work/in"
"$vantaro" run --data "$data" --persistent "$work/p" --watch "$work/src" --console --seconds 600 \
  --until "watch test done" <"$work/in" >"$work/run.out" 2>"$work/run.err" &
pid=$!
exec 3>"$work/in"
cleanup() {
  exec 3>&- || true
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
trap 'cleanup; rm -rf "$work"' EXIT

# Waits (up to 90 s: the start flow and restarts on a loaded machine) for the COUNT-th line of
# FILE containing TEXT.
wait_for() {
  local file=$1 text=$2 count=${3:-1}
  for _ in $(seq 1 900); do
    [ "$(grep -cF -- "$text" "$file" || true)" -ge "$count" ] && return 0
    kill -0 "$pid" 2>/dev/null || { fail "the run ended while waiting for '$text'"; return 1; }
    sleep 0.1
  done
  fail "no '$text' (x$count) in $file"
  tail -n 20 "$work/run.err"
  return 1
}
say() { printf '%s\n' "$1" >&3; }
restarts() { grep -c "ReStart: the launch scene is loaded again" "$work/run.err" || true; }
main=$work/src/lua/Main.lua

wait_for "$work/run.err" "watch: watching $work/src"
wait_for "$work/run.err" "Demo: menu"
say "Demo.Open('Widgets')"
wait_for "$work/run.err" "Widgets: entered"

# The entry module cannot be merged: the app restarts in place, and comes back on its screen.
# What OnReloadSave keeps comes back as it was: a float stays a float, infinity stays infinity.
say "local save = OnReloadSave; function OnReloadSave() local t = save(); t.ratio, t.far = 1.0, -math.huge; return t end"
say "'save wrapped'"
wait_for "$work/run.out" "save wrapped"
sed -i -e "s/^local welcome = .*/local welcome = 'Welcome, edited live'/" -e '$a local restore = OnReloadRestore' \
  -e '$a function OnReloadRestore(s) Restored = s; restore(s) end' "$main"
wait_for "$work/run.err" "watch: restarting the app (Main changed)"
wait_for "$work/run.err" "Main: Welcome, edited live"
wait_for "$work/run.err" "watch: restored the app's state"
wait_for "$work/run.err" "Widgets: entered" 2
say "Demo.current(), GameLaunch.Instance.uiRoot:Find('Menu/Welcome'):GetComponent('Text').text"
wait_for "$work/run.out" $'Widgets\tWelcome, edited live'
[ "$(restarts)" = 1 ] || fail "restarts: $(restarts), expected 1"
say "math.type(Restored.ratio), Restored.far == -math.huge, Restored.screen"
wait_for "$work/run.out" $'float\ttrue\tWidgets'

# A module that offers __reload is merged into the table the others hold: no restart.
say "kit = require('UiKit')"
sed -i 's/^return UiKit$/function UiKit.Answer() return 42 end\nreturn UiKit/' "$work/src/lua/UiKit.lua"
wait_for "$work/run.err" "watch: reloaded UiKit in place"
say "kit.Answer(), kit == require('UiKit')"
wait_for "$work/run.out" $'42\ttrue'
[ "$(restarts)" = 1 ] || fail "the in-place reload restarted the app"

# A syntax error is not taken: the error names the source file and line, the app stays.
cp "$main" "$work/Main.good"
printf 'local broken = = 1\n' >>"$main"
line=$(wc -l <"$main")
wait_for "$work/run.err" "watch: not taken: $main:$line:"
say "Demo.current(), GameLaunch.Instance.uiRoot:Find('Menu/Welcome'):GetComponent('Text').text"
wait_for "$work/run.out" $'Widgets\tWelcome, edited live' 2
[ "$(restarts)" = 1 ] || fail "a broken script restarted the app"

# Fixing it reloads.
sed "s/^local welcome = .*/local welcome = 'Welcome, fixed'/" "$work/Main.good" >"$main"
wait_for "$work/run.err" "Main: Welcome, fixed"
wait_for "$work/run.err" "Widgets: entered" 3
say "print('watch test done')"
exec 3>&-
wait "$pid"
status=$?
[ "$status" = 0 ] || fail "run --watch: exit $status: $(tail -n 3 "$work/run.err")"
[ "$(restarts)" = 2 ] || fail "restarts: $(restarts), expected 2"
if grep -qE 'terminate called|what\(\)|AddressSanitizer|runtime error' "$work/run.err"; then fail "the run crashed: $(tail "$work/run.err")"; fi

# Honest failures for a folder that is none, or not a pack source, before the run: the
# persistent folder is neither made nor locked.
call run --data "$data" --persistent "$work/unused" --watch "$work/nothing" --frames 1
expect 1 "no folder $work/nothing" "a missing folder"
mkdir -p "$work/empty"
call run --data "$data" --persistent "$work/unused" --watch "$work/empty" --frames 1
expect 1 "not a pack source folder" "a folder without lua/ or bundles/"
[ ! -e "$work/unused" ] || fail "the persistent folder was set up before the watched folder was refused"
finish
