#!/usr/bin/env bash
# `vantaro serve`: version answers computed against the folder's manifests, files only from below
# the folder, honest errors.
set -euo pipefail
vantaro=$1
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/srv/res" "$work/srv/abs"
echo '{"resVersion":3,"fileList":{"a.ab":"x"}}' >"$work/srv/res/Version.txt"
echo '{"resVersion":2,"fileList":{}}' >"$work/srv/abs/Version.txt"
echo "A" >"$work/srv/res/a.ab"
echo '{"audit": true}' >"$work/srv/version.json"
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"$vantaro" serve "$work/srv" --port "$port" >"$work/out" 2>&1 &
pid=$!
for _ in $(seq 100); do grep -q "serving" "$work/out" && break; sleep 0.1; done
base=http://127.0.0.1:$port
ask() { curl -sf -X POST -d "$1" "$base/getversioninfo"; }
check() { grep -qF -- "$2" <<<"$1" || { echo "expected $2 in $1"; exit 1; }; }
a=$(ask '{"appVersion":"1","resVersion":3,"absVersion":2,"platform":"Android"}')
check "$a" '"resProper":true'; check "$a" '"absProper":true'; check "$a" '"audit":true'
check "$a" "\"resUrl\":\"$base/res\""
a=$(ask '{"resVersion":2,"absVersion":2}')
check "$a" '"resProper":false'; check "$a" '"absProper":true'
a=$(ask '{"resVersion":3,"absVersion":1}')
check "$a" '"resProper":true'; check "$a" '"absProper":false'
test "$(curl -sf "$base/res/Android/a.ab")" = "A"
code=$(curl -s -o /dev/null -w '%{http_code}' --path-as-is "$base/res/Android/../../../etc/passwd")
test "$code" = 404 || { echo "a path out of the folder answered $code"; exit 1; }
grep -qF "serve: POST /getversioninfo 200" "$work/out"
# The relay is named at start and by the address route, on the same port.
relay=$(sed -n 's|.*WebSocket relay on ws://127.0.0.1:\([0-9]*\)/.*|\1|p' "$work/out")
[ -n "$relay" ] || { cat "$work/out"; echo "serve did not name its WebSocket relay"; exit 1; }
check "$(curl -sf "$base/messages/address")" "\"websocket\":\"ws://127.0.0.1:$relay/\""
code=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$relay/")
test "$code" = 426 || { echo "a plain GET of the relay answered $code"; exit 1; }
grep -qF "/res/Android/  $work/srv/res, version 3" "$work/out" || { cat "$work/out"; echo "serve did not say what it serves"; exit 1; }
# A second server on the taken port is one line naming it, not a server sharing the port.
set +e
timeout 20 "$vantaro" serve "$work/srv" --port "$port" >/dev/null 2>"$work/err2"
status=$?
set -e
[ "$status" = 1 ] || { cat "$work/err2"; echo "a second serve on a taken port exited $status"; exit 1; }
[ "$(wc -l <"$work/err2")" = 1 ] && grep -qF "port $port on 127.0.0.1 is already in use" "$work/err2" || {
  cat "$work/err2"; echo "the taken port is not one line naming it"; exit 1; }
set +e
port2=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
timeout 20 "$vantaro" serve "$work/srv" --port "$port2" --relay-port "$relay" >/dev/null 2>"$work/err2"
status=$?
set -e
[ "$status" = 1 ] && grep -qF "port $relay on 127.0.0.1 (the WebSocket relay) is already in use" "$work/err2" || {
  cat "$work/err2"; echo "a taken relay port exited $status without naming it"; exit 1; }
kill -INT "$pid"; wait "$pid" || { echo "serve did not end cleanly on Ctrl-C"; exit 1; }
pid=
if "$vantaro" serve "$work/missing" --port "$port" 2>"$work/err"; then echo "a missing folder exited 0"; exit 1; fi
grep -qF "no folder" "$work/err"
# A folder without the parts: it says so, part by part, and still serves.
mkdir "$work/bare"
"$vantaro" serve "$work/bare" --port "$port" >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 100); do grep -q "version.json" "$work/err" && break; sleep 0.1; done
for part in res abs mappic version.json; do
  grep -qF "warning: no $work/bare/$part" "$work/err" || { cat "$work/err"; echo "no warning for the missing $part"; exit 1; }
done
kill -INT "$pid"; wait "$pid"
pid=
echo "serve ok"
