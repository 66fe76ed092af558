#!/usr/bin/env bash
# A build alone leaves a runnable demo: `vantaro run` without --data finds the demo the build
# staged beside the program, from any working folder, and enters its scripts.
source "$(dirname "$0")/lib.sh" "$1"
cd "$work"
call run --persistent "$work/persistent" --until "Demo: menu" --seconds 90
[ "$status" = 0 ] || fail "exit $status: $err"
for expected in "Main: Welcome to the satellite demo" "Greeter: hello from the 'demo' build" "Demo: menu"; do
  grep -qF "$expected" <<<"$err" || fail "missing: $expected"
done
finish
