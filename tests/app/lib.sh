# Shared by the program's end-to-end tests: `source lib.sh VANTARO` gives a scratch folder $work
# (removed at exit), `call ARGS...` to run the program, and checks that name what went wrong.
set -euo pipefail
vantaro=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs the program; sets $status, $out (stdout) and $err (stderr).
call() {
  set +e
  "$vantaro" "$@" >"$work/out" 2>"$work/err"
  status=$?
  set -e
  out=$(<"$work/out")
  err=$(<"$work/err")
}

# expect STATUS FRAGMENT DESCRIPTION: the last call's status, and FRAGMENT in its stderr's last line.
expect() {
  local last
  last=$(tail -n 1 <<<"$err")
  [ "$status" = "$1" ] || fail "$3: exit $status, expected $1 (stderr: $err)"
  [[ "$last" == *"$2"* ]] || fail "$3: last line '$last' does not name '$2'"
  if grep -qE 'terminate called|what\(\)' <<<"$err"; then fail "$3: an uncaught exception: $err"; fi
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures failed"
    exit 1
  fi
  echo "all passed"
}
