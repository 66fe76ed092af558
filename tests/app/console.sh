#!/usr/bin/env bash
# --console: Lua lines from a pipe run in the app's script environment between frames. A value is
# printed, an error is printed with its traceback and the app goes on (the next line still runs,
# the run ends normally); lines typed before the app has an environment wait for it.
source "$(dirname "$0")/lib.sh" "$1"
data=$2

printf '%s\n' 'Demo ~= nil, type(Demo.Open)' 'error("console boom")' 'GameLaunch.Instance.isAudit' \
  'function twice(n)' '  return n * 2' 'end' 'twice(21)' 'print("console still here")' >"$work/lines"
set +e
"$vantaro" run --data "$data" --persistent "$work/p" --console --until "console still here" --seconds 60 \
  <"$work/lines" >"$work/out" 2>"$work/err"
status=$?
set -e
out=$(<"$work/out")
err=$(<"$work/err")
[ "$status" = 0 ] || fail "run --console: exit $status: $(tail -n 3 <<<"$err")"
grep -qx $'true\tfunction' <<<"$out" || fail "run --console: no 'true<tab>function' in: $out"
grep -qx 'false' <<<"$out" || fail "run --console: the field's value is not printed: $out"
grep -qx '42' <<<"$out" || fail "run --console: a function over three lines did not run: $out"
grep -q 'console:1: console boom' <<<"$err" || fail "run --console: the error is not printed: $err"
grep -q 'stack traceback:' <<<"$err" || fail "run --console: the error has no traceback"
grep -q 'console still here' <<<"$err" || fail "run --console: the line after the error did not run"

# exec: the script's own environment before App.Launch; the console goes on after the script.
printf '%s\n' 'x = 41' >"$work/script.lua"
printf '%s\n' 'x + 1' 'App.RunFrames(2)' 'Time.frameCount' 'nosuch.field' ')' 'x' >"$work/lines"
set +e
"$vantaro" exec "$work/script.lua" --console <"$work/lines" >"$work/out" 2>"$work/err"
status=$?
set -e
out=$(<"$work/out")
err=$(<"$work/err")
[ "$status" = 0 ] || fail "exec --console: exit $status: $err"
[ "$out" = $'42\n2\n41' ] || fail "exec --console: printed '$out'"
grep -q "attempt to index a nil value (global 'nosuch')" <<<"$err" || fail "exec --console: no runtime error: $err"
grep -q "console:1: unexpected symbol near ')'" <<<"$err" || fail "exec --console: no syntax error: $err"

# No input at all ends the console at once.
call exec "$work/script.lua" --console </dev/null
[ "$status" = 0 ] || fail "exec --console with no input: exit $status"
finish
