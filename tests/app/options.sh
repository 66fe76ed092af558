#!/usr/bin/env bash
# Option values are checked strictly: a value that does not fit is a usage error (exit 2) naming
# the option; the values that fit run (here until their limit, which ends them on the start
# screen: exit 1 saying so).
source "$(dirname "$0")/lib.sh" "$1"
p="$work/persistent"

# status | arguments of `vantaro run` | fragment of the last line
while IFS='|' read -r want args fragment; do
  [ -n "$want" ] || continue
  read -ra argv <<<"$args"
  call run --persistent "$p" "${argv[@]}"
  expect "$want" "$fragment" "run $args"
done <<'TABLE'
2|--frames -5|--frames
2|--frames 0|--frames
2|--frames 1e3|--frames
2|--frames 12abc|--frames
2|--frames 2.5|--frames
2|--frames 99999999999999999999999|--frames
2|--frames|--frames needs
2|--seconds nan|--seconds
2|--seconds -1|--seconds
2|--seconds 0|--seconds
2|--seconds 12abc|--seconds
2|--seconds inf|--seconds
2|--seconds 1e400|--seconds
2|--seconds=|--seconds
2|--frames 3 --frames 4|given twice
2|--bogus|unknown option --bogus
2|--data|--data needs
2|--data --frames 3|--data needs
2|stray|unexpected argument 'stray'
1|--frames 3 --seconds 1e3|(--frames 3) before the app had started
1|--frames=3|(--frames 3) before the app had started
1|--seconds 0.2 --frames 99999|(--seconds 0.2) before the app had started
TABLE

call exec
expect 2 "missing SCRIPT" "exec without a script"
call exec a.lua b.lua
expect 2 "unexpected argument 'b.lua'" "exec with two scripts"
call exec "$work/none.lua" --persistent
expect 2 "--persistent needs" "exec --persistent without a value"
call pack only-one
expect 2 "missing OUT" "pack with one operand"
mkdir -p "$work/site"
call serve "$work/site" --port 99999
expect 2 "--port must be between 1 and 65535" "serve on a port that cannot be"
call serve "$work/site" --relay-port 70000
expect 2 "--relay-port must be between 1 and 65535" "serve with a relay port that cannot be"
call serve "$work/site" --relay-connections 0
expect 2 "--relay-connections takes a positive whole number" "serve with no relay connections"
finish
