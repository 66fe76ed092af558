#!/usr/bin/env bash
# vantaro exec: without --persistent the script gets a fresh temporary persistent folder that is
# removed at exit; every path it sees is absolute and normalised; print goes to stdout, log lines
# to stderr.
source "$(dirname "$0")/lib.sh" "$1"
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR" "$work/scripts/sub"
cat >"$work/scripts/paths.lua" <<'LUA'
local loader = Loader.Instance
print("persistent", loader.PersistentDataPath)
print("streaming", loader.StreamingAssetsPath)
print("version", loader.VersionPath_P)
local root = loader.PersistentDataPath:gsub("/RES/Android$", "")
local f = assert(io.open(root .. "/written.txt", "w"))
f:write("x")
f:close()
Debug.Log("a log line")
print(1, nil, true)
LUA

check_paths() {
  local what=$1 persistent=$2 packaged=$3
  grep -qxF "persistent	$persistent/RES/Android" <<<"$out" || fail "$what: persistent path: $out"
  grep -qxF "streaming	$packaged/RES/Android" <<<"$out" || fail "$what: packaged path: $out"
  grep -qxF "version	$persistent/RES/Android/Version.txt" <<<"$out" || fail "$what: version path: $out"
  grep -qxF "1	nil	true" <<<"$out" || fail "$what: print of several values: $out"
  if grep -qF "./" <<<"$out"; then fail "$what: a path is not normalised: $out"; fi
  if grep -qF "a log line" <<<"$out"; then fail "$what: a log line on stdout"; fi
  grep -qF "[I] a log line" <<<"$err" || fail "$what: the log line is not on stderr: $err"
  if grep -q '^\[I\] persistent' <<<"$err"; then fail "$what: print went to the log"; fi
}

cd "$work/scripts/sub"
call exec ../paths.lua
[ "$status" = 0 ] || fail "exec without --persistent: exit $status: $err"
temp=$(sed -n 's/^persistent\t\(.*\)\/RES\/Android$/\1/p' <<<"$out")
[[ "$temp" == "$TMPDIR"/vantaro-exec-* ]] || fail "the persistent folder '$temp' is not a fresh one in $TMPDIR"
check_paths "exec without --persistent" "$temp" "$work/scripts"
[ -z "$(ls -A "$TMPDIR")" ] || fail "the temporary persistent folder is left behind: $(ls -A "$TMPDIR")"

call exec ./../paths.lua --persistent ./kept/ --data ../sub/..
[ "$status" = 0 ] || fail "exec with --persistent: exit $status: $err"
check_paths "exec with --persistent" "$work/scripts/sub/kept" "$work/scripts"
[ -f "$work/scripts/sub/kept/written.txt" ] || fail "a given persistent folder is not kept"

printf 'print("before")\nerror("boom")\n' >"$work/scripts/fails.lua"
call exec ../fails.lua
[ "$status" = 1 ] && [ "$out" = "before" ] || fail "a failing script: exit $status, out '$out'"
grep -qF "boom" <<<"$err" || fail "a failing script: the error is not on stderr: $err"
[ -z "$(ls -A "$TMPDIR")" ] || fail "a failing script leaves its temporary folder behind"

printf 'print("leaving")\nos.exit(3)\n' >"$work/scripts/exits.lua"
call exec ../exits.lua
[ "$status" = 3 ] && [ "$out" = "leaving" ] || fail "os.exit(3): exit $status, out '$out'"
[ -z "$(ls -A "$TMPDIR")" ] || fail "os.exit leaves the temporary folder behind"
finish
