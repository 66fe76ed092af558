#!/usr/bin/env bash
# vantaro run exits 1 when the app did not start, with the cause on its last line: a missing or
# broken piece of the packaged demo, one case per run. Failures the start screen cannot retry end
# the run at once; those it retries for ever (it shows them and tries again) end it when its time
# is up.
#   start_fails.sh VANTARO STAGED_DEMO SOURCE_DIR CASE
source "$(dirname "$0")/lib.sh" "$1"
demo=$2
src=$3
case_name=$4
data="$work/packaged"
cp -r "$demo" "$data"
# The server answers that everything is current, so the packaged scripts are the ones that run.
echo '{"resProper": true, "absProper": true}' >"$data/server/version.json"
repack() { "$vantaro" pack "$work/src" "$data/RES/Android" >/dev/null; }
mkdir -p "$work/src"
cp -r "$src/demo/src/." "$work/src/"

at_once=yes
case $case_name in
  LaunchScene) rm "$data/Scenes/login.scene.json"; cause='cannot load the launch scene "login"' ;;
  BrokenLaunchScene) echo '{"objects": [' >"$data/Scenes/login.scene.json"; cause='cannot load the launch scene "login"' ;;
  ChannelConfig) rm "$data/ChannelConfig.txt"; cause='ChannelConfig.txt'; at_once=no ;;
  Manifest) rm "$data/RES/Android/Version.txt"; cause='Version.txt'; at_once=no ;;
  ScriptBundle) rm "$data/RES/Android/lua.ab"; cause='lua.ab'; at_once=no ;;
  MainMissing) rm "$work/src/lua/Main.lua"; repack; cause="module 'Main' not found" ;;
  MainRaises) echo 'error("the demo broke")' >"$work/src/lua/Main.lua"; repack; cause='Main:1: the demo broke' ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac

call run --data "$data" --persistent "$work/persistent" --seconds 12
expect 1 "$cause" "$case_name"
# It stops at once instead of running on.
if [ $at_once = yes ] && grep -qF "the run ended before" <<<"$err"; then fail "$case_name: the run went on after the failure"; fi
finish
