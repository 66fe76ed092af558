#!/usr/bin/env bash
# --help, global and per sub-command, prints the full usage on stdout and exits 0; it wins over
# anything else on the line. Without a command the program lists the commands on stderr, exit 2.
source "$(dirname "$0")/lib.sh" "$1"

run_options=(--data --persistent --frames --seconds --screenshot)
check_help() {
  local what=$1
  shift
  [ "$status" = 0 ] || fail "$what: exit $status"
  [ -z "$err" ] || fail "$what: wrote to stderr: $err"
  for fragment in "$@"; do
    grep -qF -- "$fragment" <<<"$out" || fail "$what: no '$fragment' in: $out"
  done
}

for form in --help -h help; do
  call $form
  check_help "vantaro $form" "usage: vantaro run" "usage: vantaro exec SCRIPT" "usage: vantaro pack SRC OUT" "${run_options[@]}"
done
call run --help
check_help "run --help" "usage: vantaro run" "${run_options[@]}"
call run --frames -5 --help
check_help "run --frames -5 --help" "--screenshot FILE"
call help run
check_help "help run" "--screenshot FILE"
call exec -h
check_help "exec -h" "usage: vantaro exec SCRIPT" "--data DIR" "--persistent DIR"
call pack --help
check_help "pack --help" "usage: vantaro pack SRC OUT"

call
expect 2 "" "no command"
grep -qF "commands:" <<<"$err" || fail "no command: the commands are not listed: $err"
call bogus
expect 2 "unknown command 'bogus'" "an unknown command"
finish
