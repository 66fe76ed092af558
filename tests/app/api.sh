#!/usr/bin/env bash
# `vantaro api OUT`: annotation files that parse as Lua and match the live binding member by member
# (api_check.lua); a checker that notices a member the binding does not have; honest failures for
# a missing operand, a file in the way and a folder that cannot be made.
source "$(dirname "$0")/lib.sh" "$1"
here=$(dirname "$0")

call api "$work/ann"
[ "$status" = 0 ] || fail "api: exit $status: $err"
[[ "$out" == *"annotation files to $work/ann"* ]] || fail "api: says '$out'"
for module in engine core net tools orbit widgets puzzle imaging platform app; do
  [ -f "$work/ann/$module.lua" ] || fail "api: no $module.lua"
done
for file in "$work"/ann/*.lua; do
  head -n 1 "$file" | grep -qx -- '---@meta' || fail "$file does not start with ---@meta"
  luac -p "$file" 2>"$work/luac" || fail "luac -p $file: $(<"$work/luac")"
done

VANTARO_API_DIR="$work/ann" call exec "$here/api_check.lua"
[ "$status" = 0 ] && [[ "$out" == *"api ok"* ]] || fail "check against the binding: $out $err"

# The check catches a member the binding does not have and a member written twice.
cp -r "$work/ann" "$work/bad"
printf '%s\n' 'function Vector3:NoSuchMethod() end' 'function Vector3:Scale() end' >>"$work/bad/engine.lua"
VANTARO_API_DIR="$work/bad" call exec "$here/api_check.lua"
[ "$status" = 1 ] || fail "a bad file passed the check"
[[ "$err" == *"Vector3.NoSuchMethod is no function"* ]] || fail "the bogus method is not named: $err"
[[ "$err" == *"Vector3.Scale appears as function+method and as method"* ]] || fail "the doubled method is not named: $err"

# Running it again rewrites the files in place.
call api "$work/ann"
[ "$status" = 0 ] || fail "api again: exit $status: $err"

call api
expect 2 "missing OUT" "no operand"
call api a b
expect 2 "unexpected argument" "two operands"
call api ''
expect 2 "OUT must name a folder" "an empty OUT"
touch "$work/file"
call api "$work/file"
expect 1 "is not a folder" "a file in the way"
call api "$work/missing/out"
expect 1 "no folder" "a missing parent"
call api /proc/vantaro-api
expect 1 "cannot" "a folder that cannot be made"
call api --help
[ "$status" = 0 ] && [[ "$out" == *"usage: vantaro api OUT"* ]] || fail "api --help: $status $out"
finish
