# Sourced by the shell tests that run the app against a separate `vantaro serve`.
# `use_configured_server SCENE` makes the launch component of the scene file SCENE name its server
# (Orvia2, port 9901) instead of serving in-process.
use_configured_server() {
  /usr/bin/python3 - "$1" <<'PY'
import json, sys
scene = json.load(open(sys.argv[1]))
for o in scene["objects"]:
    for c in o.get("components", []):
        if c["type"] == "GameLaunch":
            c["fields"]["server"] = 7
json.dump(scene, open(sys.argv[1], "w"), ensure_ascii=False)
PY
}

# The environment's port (9901) is fixed, its host is a build setting. So that runs of these tests
# side by side on one machine do not meet on 127.0.0.1:9901, each gives Orvia2 a loopback address of
# its own (127.x.y.z; all of 127/8 is loopback) and relays that address's port 9901 to a
# `vantaro serve` on a free port.
#
# `use_own_loopback_host SETTINGS` picks the address, sets it as Orvia2's host in the
# BuildSettings.json SETTINGS, and sets $env_host.
use_own_loopback_host() {
  env_host=$(/usr/bin/python3 -c 'import random; print("127.%d.%d.%d" % (random.randint(1, 254), random.randint(0, 255), random.randint(1, 254)))')
  /usr/bin/python3 - "$1" "$env_host" <<'PY'
import json, os, sys
settings = json.load(open(sys.argv[1])) if os.path.exists(sys.argv[1]) else {}
settings.setdefault("serverHosts", {})["Orvia2"] = sys.argv[2]
json.dump(settings, open(sys.argv[1], "w"))
PY
}

# `start_serve_on_free_port FOLDER LOG`: `vantaro serve FOLDER` on a free port (another try when
# the port was taken meanwhile); sets $serve_port and $serve_pid. Needs $vantaro.
start_serve_on_free_port() {
  local try
  for try in 1 2 3 4 5; do
    serve_port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    "$vantaro" serve "$1" --port "$serve_port" >"$2" 2>&1 &
    serve_pid=$!
    for _ in $(seq 100); do
      grep -q "127.0.0.1:$serve_port" "$2" && return 0
      kill -0 "$serve_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$serve_pid" 2>/dev/null
    wait "$serve_pid" 2>/dev/null
  done
  echo "vantaro serve could not listen on a free port: $(cat "$2")"
  return 1
}

# `start_env_relay LOG`: relays $env_host:9901 to 127.0.0.1:$serve_port; sets $relay_pid once it
# listens.
start_env_relay() {
  /usr/bin/python3 -u - "$env_host" 9901 "$serve_port" >"$1" 2>&1 <<'PY' &
import asyncio, sys
host, port, target = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])

async def pipe(reader, writer):
    try:
        while data := await reader.read(65536):
            writer.write(data)
            await writer.drain()
    except ConnectionError:
        pass
    finally:
        writer.close()

async def relay(reader, writer):
    try:
        up_reader, up_writer = await asyncio.open_connection("127.0.0.1", target)
    except OSError:
        writer.close()
        return
    await asyncio.gather(pipe(reader, up_writer), pipe(up_reader, writer))

async def main():
    server = await asyncio.start_server(relay, host, port)
    print("relay listening on %s:%d" % (host, port), flush=True)
    async with server:
        await server.serve_forever()

asyncio.run(main())
PY
  relay_pid=$!
  for _ in $(seq 100); do
    grep -q "relay listening" "$1" && return 0
    kill -0 "$relay_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "no relay on $env_host:9901: $(cat "$1")"
  return 1
}
