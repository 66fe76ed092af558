#!/usr/bin/env bash
# How long `vantaro run` lasts, and who may use its persistent folder: without a limit a run goes
# on until --until matches (through the whole start flow, past the splash); a limit of its own
# that ends the run on the start screen is a failure saying so; a second run on a folder in use
# is one line naming the process that holds it.
#   run_limits.sh VANTARO STAGED_DEMO
source "$(dirname "$0")/lib.sh" "$1"
demo=$2
bg=
trap '[ -n "$bg" ] && kill "$bg" 2>/dev/null; rm -rf "$work"' EXIT

call run --data "$demo" --persistent "$work/p" --until "Demo: menu"
[ "$status" = 0 ] && grep -qF "Demo: menu" <<<"$out$err" || fail "a run with --until alone: exit $status: $(tail -n 3 <<<"$err")"

call run --data "$demo" --persistent "$work/p" --frames 30
expect 1 "before the app had started" "a run cut short by --frames"
[[ "$err" == *"--frames 30"* ]] || fail "the cut-short run does not name its limit: $(tail -n 1 <<<"$err")"

# A run without any limit holds the folder until Ctrl-C.
"$vantaro" run --data "$demo" --persistent "$work/p" --until "no such line" >"$work/bg.out" 2>&1 &
bg=$!
for _ in $(seq 300); do [ "$(cat "$work/p/.vantaro.lock" 2>/dev/null)" = "$bg" ] && break; sleep 0.1; done
call run --data "$demo" --persistent "$work/p" --frames 1
expect 1 "is in use by process $bg" "a second run on the folder in use"
[ "$(wc -l <<<"$err")" = 1 ] || fail "the folder in use is more than one line: $err"
kill -INT "$bg"
wait "$bg" || fail "the first run did not end cleanly on Ctrl-C: $(tail -n 3 "$work/bg.out")"
bg=
# The lock goes with its process.
call run --data "$demo" --persistent "$work/p" --until "Demo: menu"
[ "$status" = 0 ] || fail "a run after the holder ended: exit $status: $(tail -n 1 <<<"$err")"
finish
