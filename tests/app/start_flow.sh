#!/usr/bin/env bash
# The start flow end to end: a packaged demo with the start screen, the development server in
# process (no server configured) with a newer resource version and a web-bundle manifest. The first
# run copies, hot-updates, fixes up and enters; the second skips the copy and the update.
set -euo pipefail
vantaro=$1
src=$2
source "$src/tests/app/configured_server.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pkg=$work/packaged
mkdir -p "$pkg"
cp -r "$src/demo/data/." "$pkg/"
cp "$src/tests/app/start_flow/login.scene.json" "$pkg/Scenes/login.scene.json"
"$vantaro" pack "$src/demo/src" "$pkg/RES/Android" >/dev/null
# The server's resources: one bundle changed, version 2.
cp -r "$src/demo/src" "$work/newer"
echo '{"resVersion": 2}' >"$work/newer/version.json"
echo "Welcome back to the updated satellite demo." >"$work/newer/bundles/ui_main/welcome.txt"
"$vantaro" pack "$work/newer" "$pkg/server/res" >/dev/null
mkdir -p "$pkg/server/abs"
echo "web bundle" >"$pkg/server/abs/web.ab"
md5=$(md5sum "$pkg/server/abs/web.ab" | cut -d' ' -f1)
echo "{\"resVersion\":1,\"fileList\":{\"web.ab\":\"$md5\"}}" >"$pkg/server/abs/Version.txt"
echo '{}' >"$pkg/server/version.json"

# Lines of $1 containing each later argument, in that order.
in_order() {
  local out=$1 at=0 n
  shift
  for text in "$@"; do
    n=$(tail -n +"$((at + 1))" <<<"$out" | grep -nF -m1 -- "$text" | cut -d: -f1 || true)
    if [ -z "$n" ]; then echo "missing (in order): $text"; return 1; fi
    at=$((at + n))
  done
}

first=$("$vantaro" run --data "$pkg" --persistent "$work/p" --until "Main: Welcome back" --seconds 60 2>&1)
echo "$first"
in_order "$first" "UIStart: splash" "检查资源中..." "需要拷贝？True" "检查更新中..." "serve: POST /getversioninfo" \
  "serve: GET /res/Android/ui/main.ab" "更新完毕" "正在更新资源..." "serve: GET /abs/Android/Version.txt" \
  "正在进入游戏" "Main: Welcome back to the updated satellite demo."
if grep -q '^\[E\]' <<<"$first"; then echo "error lines in the first run"; exit 1; fi

second=$("$vantaro" run --data "$pkg" --persistent "$work/p" --until "Demo: menu" --seconds 60 2>&1)
echo "$second"
# Into the menu once the demo has its element sets from the server.
in_order "$second" "需要拷贝？False" "检查更新中..." "正在进入游戏" "Main: Welcome back" "serve: POST /satellites 200" \
  "Demo: 5 element sets from the server" "Demo: menu"
if grep -qF -e "更新完毕" -e "正在更新资源" -e "serve: GET /res/" <<<"$second"; then
  echo "the second run updated again"
  exit 1
fi

# The same against a separate `vantaro serve`: the launch component names its server (Orvia2, port
# 9901, at a loopback address of this test's own relayed to the server), so the run asks that
# instead of serving in-process.
use_configured_server "$pkg/Scenes/login.scene.json"
use_own_loopback_host "$pkg/BuildSettings.json"
serve_pid="" relay_pid=""
trap 'kill $serve_pid $relay_pid 2>/dev/null || true; wait $serve_pid $relay_pid 2>/dev/null || true; rm -rf "$work"' EXIT
start_serve_on_free_port "$pkg/server" "$work/serve.txt"
start_env_relay "$work/relay.txt"
third=$("$vantaro" run --data "$pkg" --persistent "$work/p3" --until "Main: Welcome back" --seconds 60 2>&1)
echo "$third"
in_order "$third" "UIStart: splash" "检查资源中..." "需要拷贝？True" "检查更新中..." "更新完毕" "正在更新资源..." \
  "正在进入游戏" "Main: Welcome back to the updated satellite demo."
if grep -qF "development server for" <<<"$third"; then echo "the run served in-process"; exit 1; fi
in_order "$(cat "$work/serve.txt")" "serve: POST /getversioninfo" "serve: GET /res/Android/ui/main.ab" \
  "serve: GET /abs/Android/Version.txt"

# --until that never appears: the run ends by --seconds and fails.
if "$vantaro" run --data "$pkg" --persistent "$work/p" --until "never logged" --seconds 1 >/dev/null 2>&1; then
  echo "a run without the --until text exited 0"
  exit 1
fi
echo "start flow ok"
