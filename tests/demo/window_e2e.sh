#!/usr/bin/env bash
# The demo as a desktop user meets it: `vantaro run --window` under a virtual X server against a
# separate `vantaro serve`, driven only by mouse and keyboard events sent through the X server.
# The server is not there at first: the start screen shows the error and the retry tip; once the
# server runs, a click on confirm enters the menu. Each menu entry opens its screen (its entry line
# is logged), a few screens are used as a user would, the back button returns, and the restart
# entry starts the app over in place. No error line may appear.
#   window_e2e.sh VANTARO STAGED_DEMO SOURCE_DIR
set -uo pipefail
vantaro=$1
demo=$2
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -CONT "$pid" 2>/dev/null; kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- app log"; cat "$work/run.txt"; exit 1; }
command -v xdotool >/dev/null || { echo "xdotool is not installed (scripts/setup.sh installs it)"; exit 1; }

source "$3/tests/app/xvfb.sh"
source "$3/tests/app/configured_server.sh"
xvfb=""
start_xvfb 960x540 "$work/xvfb.log"
pids+=("$xvfb")

# The app asks its configured server (Orvia2, port 9901, at a loopback address of this test's own
# that is relayed to the server once it runs) instead of an in-process one, and takes its map tiles
# from there.
cp -r "$demo" "$work/pkg"
use_configured_server "$work/pkg/Scenes/login.scene.json"
use_own_loopback_host "$work/pkg/BuildSettings.json"
/usr/bin/python3 - "$work/pkg/BuildSettings.json" "$env_host" <<'PY'
import json, sys
settings = json.load(open(sys.argv[1]))
settings["tileServer"] = "http://%s:9901/mappic" % sys.argv[2]
json.dump(settings, open(sys.argv[1], "w"))
PY

SDL_AUDIODRIVER=dummy "$vantaro" run --window --size 960x540 --data "$work/pkg" --persistent "$work/p" --seconds 600 >"$work/run.txt" 2>&1 &
app=$!
pids+=($app)

# Waits until the app's log has at least $2 lines containing $1 (default 1).
wait_log() {
  local text=$1 count=${2:-1}
  for _ in $(seq 600); do
    [ "$(grep -cF -- "$text" "$work/run.txt")" -ge "$count" ] && return 0
    kill -0 "$app" 2>/dev/null || fail "the app ended while waiting for: $text"
    sleep 0.1
  done
  fail "no log line with: $text"
}
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^vantaro$' 2>/dev/null | head -n1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no window"
# A left click at window pixels (from the top left).
click() {
  xdotool mousemove --window "$window" "$1" "$2" sleep 0.15 mousedown 1 sleep 0.15 mouseup 1 sleep 0.2
}
# A drag with the left button held, in steps (12 unless a fifth argument says).
drag() {
  local x1=$1 y1=$2 x2=$3 y2=$4 steps=${5:-12} i
  xdotool mousemove --window "$window" "$x1" "$y1" sleep 0.15 mousedown 1 sleep 0.15
  for i in $(seq 1 "$steps"); do
    xdotool mousemove --window "$window" $((x1 + (x2 - x1) * i / steps)) $((y1 + (y2 - y1) * i / steps)) sleep 0.1
  done
  xdotool sleep 0.2 mouseup 1 sleep 0.2
}

# What a user does on some screens (window pixels at 960x540, from the top left).
use_Satellites() {
  click 55 508                        # Play: time runs forward
  wait_log "Satellites: playing"
  sleep 1
  click 55 508
  wait_log "Satellites: paused"
  drag 700 512 450 512                # the time ruler, back in time
}
use_Puzzle() {
  # The first piece of the tray, pulled up onto the board in big steps (a short sideways move
  # would scroll the tray instead) and dropped on a cell. The app is stopped meanwhile, so the
  # whole gesture arrives in one frame, as after a slow one: the press must still take the piece.
  sleep 0.5
  kill -STOP "$app"
  drag 45 475 607 290 4
  kill -CONT "$app"
  wait_log "Puzzle: the board holds 1 of 20 pieces"
}
use_MapPictures() {
  wait_log "MapPictures: tiles done"
}
use_Widgets() {
  click 135 390                       # the verification code's boxes
  xdotool type --delay 80 --window "$window" 123456
  wait_log "Widgets: code 123456 received"
}
use_Messages() {
  wait_log "Messages: connected"
  click 160 300                       # Send
  wait_log "Messages: received echo:"
}

wait_log "UIStart: 错误！！！"
start_serve_on_free_port "$work/pkg/server" "$work/serve.txt" || fail "no server"
pids+=("$serve_pid")
start_env_relay "$work/relay.txt" || fail "no relay"
pids+=("$relay_pid")
served_from=$(wc -l <"$work/run.txt")   # error lines before this are the unreachable server's
click 480 360                           # the tip's confirm button
wait_log "Demo: menu"

# The menu's entries at 960x540 (three columns, two rows), and the back button in the corner.
declare -A entry=([Satellites]="200 202" [Puzzle]="480 202" [MapPictures]="760 202"
                  [Widgets]="200 297" [Messages]="480 297" [Restart]="760 297")
menus=1
for name in Satellites Puzzle MapPictures Widgets Messages; do
  # shellcheck disable=SC2086
  click ${entry[$name]}
  wait_log "$name: entered"
  if declare -F "use_$name" >/dev/null; then "use_$name"; fi
  click 30 30
  menus=$((menus + 1))
  wait_log "Demo: menu" "$menus"
done
# shellcheck disable=SC2086
click ${entry[Restart]}
wait_log "Demo: restart"
wait_log "Main: Welcome" 2
menus=$((menus + 1))
wait_log "Demo: menu" "$menus"

kill -INT "$app"
wait "$app"
status=$?
[ $status = 0 ] || fail "the app exited $status after Ctrl-C"
if tail -n +"$((served_from + 1))" "$work/run.txt" | grep -q '^\[E\]'; then fail "error lines in the log"; fi
echo "window e2e ok"
