# Sourced by the shell tests that run the app against a separate `vantaro serve`.
# `use_configured_server SCENE` makes the launch component of the scene file SCENE name its server
# (Orvia2, 127.0.0.1:9901) instead of serving in-process.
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
