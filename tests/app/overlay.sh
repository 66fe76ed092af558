#!/usr/bin/env bash
# run --window: an uncaught script error shows the overlay with its message and traceback, the
# positions in the watched source folder (--watch); Escape hides it; a later error shows it again
# and the next successful reload hides it. Driven through --console under a virtual X server.
set -uo pipefail
vantaro=$1
data=$2
src=$3
work=$(mktemp -d)
xvfb=""
pid=""
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
cleanup() {
  exec 4>&- 2>/dev/null
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/xvfb.sh"
start_xvfb 1280x720 "$work/xvfb.log"
command -v xdotool >/dev/null || { echo "xdotool is not installed (scripts/setup.sh installs it)"; exit 1; }

cp -r "$src" "$work/src"
mkfifo "$work/in"
"$vantaro" run --window --size 960x540 --data "$data" --persistent "$work/p" --watch "$work/src" --console \
  --seconds 600 --until "overlay test done" --screenshot "$work/shot.png" <"$work/in" >"$work/run.out" 2>"$work/run.err" &
pid=$!
exec 4>"$work/in"
wait_for() {
  local file=$1 text=$2 count=${3:-1}
  for _ in $(seq 1 900); do
    [ "$(grep -cF -- "$text" "$file")" -ge "$count" ] && return 0
    kill -0 "$pid" 2>/dev/null || { fail "the run ended while waiting for '$text'"; tail -n 20 "$work/run.err"; exit 1; }
    sleep 0.1
  done
  fail "no '$text' (x$count) in $file"
  tail -n 20 "$work/run.err"
  exit 1
}
say() { printf '%s\n' "$1" >&4; }
# A key goes through the X server and reaches the app in some later frame: asks again (up to
# 30 s) until LABEL's line reads WANT.
n_asked=0
ask_until() {
  local label=$1 expr=$2 want=$3
  for _ in $(seq 1 150); do
    n_asked=$((n_asked + 1))
    say "print('$label $n_asked', $expr)"
    wait_for "$work/run.err" "$label $n_asked"$'\t'
    grep -qF "$label $n_asked"$'\t'"$want" "$work/run.err" && return 0
    sleep 0.2
  done
  fail "$label: never '$want': $(grep -F "$label" "$work/run.err" | tail -n 1)"
}
shown="GameObject.Find('vantaro overlay/error') ~= nil"
text="GameObject.Find('vantaro overlay/error/text'):GetComponent('Text').text"

wait_for "$work/run.err" "Demo: menu"
# An error raised in Main.lua's Demo.Open, from a timer: nobody catches it.
say "GameLaunch.RegTimer(function() if not fired then fired = true; Demo.Open('Nope') end end)"
wait_for "$work/run.err" "module 'screens.Nope' not found"
say "print('check 1', $shown, ($text):find('$work/src/lua/Main.lua:%d+: module .screens.Nope. not found') ~= nil, ($text):find('stack traceback:', 1, true) ~= nil)"
wait_for "$work/run.err" "check 1"
grep -qF $'check 1\ttrue\ttrue\ttrue' "$work/run.err" || fail "the overlay does not show the error: $(grep -F 'check 1' "$work/run.err")"

window=$(xdotool search --name '^vantaro$' 2>/dev/null | head -n1)
[ -n "$window" ] || fail "no window named vantaro"
xdotool key --window "$window" Escape
ask_until "Escape hides" "$shown" false

# Again, then a successful reload hides it.
say "fired = false"
ask_until "shown again" "$shown" true
sed -i 's/^return UiKit$/function UiKit.Answer() return 42 end\nreturn UiKit/' "$work/src/lua/UiKit.lua"
wait_for "$work/run.err" "watch: reloaded UiKit in place"
say "print('check 4', $shown)"
wait_for "$work/run.err" "check 4"
grep -qF $'check 4\tfalse' "$work/run.err" || fail "the reload did not hide the overlay"

# A reload that is not taken shows its error on the overlay too.
printf 'local broken = = 1\n' >>"$work/src/lua/UiKit.lua"
wait_for "$work/run.err" "watch: not taken:"
say "print('check 5', $shown, ($text):find('UiKit.lua:%d+:') ~= nil)"
wait_for "$work/run.err" "check 5"
grep -qF $'check 5\ttrue\ttrue' "$work/run.err" || fail "the reload error is not shown"
# F3 shows the profiler's figures, F3 again hides them.
xdotool key --window "$window" F3
ask_until "F3 shows" "GameObject.Find('vantaro overlay/profile') ~= nil" true
say "print('check 6', (GameObject.Find('vantaro overlay/profile/text'):GetComponent('Text').text):find('draw calls %d+') ~= nil)"
wait_for "$work/run.err" "check 6"
grep -qF $'check 6\ttrue' "$work/run.err" || fail "the profile shows no figures: $(grep -F 'check 6' "$work/run.err")"
xdotool key --window "$window" F3
ask_until "F3 hides" "GameObject.Find('vantaro overlay/profile') ~= nil" false
say "print('overlay test done')"
exec 4>&-
wait "$pid"
status=$?
pid=""
[ "$status" = 0 ] || fail "run exited $status: $(tail -n 3 "$work/run.err")"
[ -f "$work/shot.png" ] && cp "$work/shot.png" "${OVERLAY_SHOT:-/dev/null}" 2>/dev/null
[ "$failures" = 0 ] || exit 1
echo "overlay ok"
