#!/usr/bin/env bash
# `vantaro serve` with its message server: the port option, the address route, and the Messages
# screen run against them through the app's own long connection.
source "$(dirname "$0")/lib.sh" "$1"
source_dir=$2
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/srv"
free_port() { /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
port=$(free_port)
message_port=$(free_port)
"$vantaro" serve "$work/srv" --port "$port" --message-port "$message_port" --push-seconds 0.1 >"$work/serve" 2>&1 &
pid=$!
for _ in $(seq 100); do grep -q "serving" "$work/serve" && break; sleep 0.1; done
grep -qF "messages on 127.0.0.1:$message_port" "$work/serve" || fail "the message port is not announced: $(cat "$work/serve")"
address=$(curl -sf "http://127.0.0.1:$port/messages/address") || fail "no address route"
relay_port=$(sed -n 's|.*WebSocket relay on ws://127.0.0.1:\([0-9]*\)/.*|\1|p' "$work/serve")
[ "$address" = "{\"host\":\"127.0.0.1\",\"port\":$message_port,\"pushSeconds\":0.1,\"websocket\":\"ws://127.0.0.1:$relay_port/\"}" ] ||
  fail "address answer $address"

MESSAGES_BASE="http://127.0.0.1:$port/" MESSAGES_DEAD_BASE="http://127.0.0.1:$(free_port)/" MESSAGES_SCREEN="$source_dir/demo/src/lua/screens/Messages.lua" \
  call exec "$source_dir/tests/app/messages_screen.lua"
[ "$status" = 0 ] && grep -qF "messages screen ok" <<<"$out" || fail "the screen script: $out $err"
grep -qF "messages: connection 1 says 卫星 hello" "$work/serve" || fail "the server did not log the message"

kill -INT "$pid"; wait "$pid" || fail "serve did not end cleanly on Ctrl-C"
pid=
call serve "$work/srv" --message-port 70000
expect 2 "--message-port must be between 1 and 65535" "a message port out of range"
call serve "$work/srv" --push-seconds 0
expect 2 "--push-seconds" "no pushes of zero seconds"
finish
