#!/usr/bin/env bash
# vantaro run exits 1 when the app did not start, with the cause on its last line: a missing or
# broken piece of the packaged demo, one case per run.
#   start_fails.sh VANTARO SOURCE_DIR CASE
source "$(dirname "$0")/lib.sh" "$1"
src=$2
case_name=$3
data="$work/packaged"
mkdir -p "$data" "$work/src"
cp -r "$src/demo/data/." "$data/"
cp -r "$src/demo/src/." "$work/src/"

case $case_name in
  LaunchScene) rm "$data/Scenes/login.scene.json"; cause='cannot load the launch scene "login"' ;;
  BrokenLaunchScene) echo '{"objects": [' >"$data/Scenes/login.scene.json"; cause='cannot load the launch scene "login"' ;;
  ChannelConfig) rm "$data/ChannelConfig.txt"; cause='ChannelConfig.txt' ;;
  Manifest) cause="the bundle manifest '$data/RES/Android/Android'" ;;
  ScriptBundle) cause="the script bundle '$data/RES/Android/lua.ab'" ;;
  MainMissing) rm "$work/src/lua/Main.lua"; cause="module 'Main' not found" ;;
  MainRaises) echo 'error("the demo broke")' >"$work/src/lua/Main.lua"; cause='Main:1: the demo broke' ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac
"$vantaro" pack "$work/src" "$data/RES/Android" >/dev/null
case $case_name in
  Manifest) rm "$data/RES/Android/Android" ;;
  ScriptBundle) rm "$data/RES/Android/lua.ab" ;;
esac

call run --data "$data" --persistent "$work/persistent" --frames 300
expect 1 "$cause" "$case_name"
# It stops at once instead of running on.
if grep -qF "ran 300 frames" <<<"$err"; then fail "$case_name: the run went on after the failure"; fi
finish
