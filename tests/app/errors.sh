#!/usr/bin/env bash
# No command ends in an uncaught exception: a bare file name works, and a folder or file that
# cannot be used ends the command with one line naming it and a non-zero status.
source "$(dirname "$0")/lib.sh" "$1"
cd "$work"
printf 'print("hello from a bare name")\n' >hello.lua
mkdir readable

call exec hello.lua
[ "$status" = 0 ] && [ "$out" = "hello from a bare name" ] || fail "exec hello.lua: exit $status, out '$out', err '$err'"
call exec ./readable/../hello.lua
[ "$status" = 0 ] || fail "exec ./readable/../hello.lua: exit $status, err '$err'"

# status | arguments | fragment of the one line
while IFS='|' read -r want args fragment; do
  [ -n "$want" ] || continue
  read -ra argv <<<"$args"
  call "${argv[@]}"
  expect "$want" "$fragment" "$args"
  [ "$(wc -l <<<"$err")" = 1 ] || fail "$args: more than one line: $err"
done <<'TABLE'
1|run --persistent /proc/nope|/proc/nope
1|run --persistent hello.lua|hello.lua
1|run --persistent /proc/self|cannot write to the persistent folder /proc/self
1|exec hello.lua --persistent /proc/nope|/proc/nope
1|run --data /proc/nope --persistent p|/proc/nope
1|exec hello.lua --data /proc/nope|/proc/nope
1|run --persistent p --screenshot /proc/nope/shot.png|/proc/nope
1|run --persistent p --screenshot shot.gif|shot.gif ends in neither .png nor .jpg/.jpeg
1|run --persistent p --screenshot shot|shot ends in neither
1|exec nope.lua|nope.lua
1|exec readable|readable
1|pack nope out|nope
TABLE

# A screenshot that cannot be written is reported after the run, as its last line.
call run --persistent p --frames 2 --screenshot /proc/shot.png
expect 1 "/proc/shot.png" "a screenshot into /proc"
finish
