#!/usr/bin/env bash
# The program end to end on the staged demo: the start screen copies the packaged resources,
# hot-updates the bundle the in-process development server has newer, and enters the entry module,
# which loads that bundle, requires a module and shows its menu. A second run starts from what the
# first left and updates nothing.
#   run_demo.sh VANTARO STAGED_DEMO
set -euo pipefail
vantaro=$1
demo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() { "$vantaro" run --data "$demo" --persistent "$work/persistent" --until "Demo: menu" --seconds 90 2>&1; }
out=$(run)
echo "$out"
for expected in "需要拷贝？True" "更新完毕" \
                "Main: Welcome to the satellite demo, updated from the server." \
                "Greeter: hello from the 'demo' build" "Demo: menu"; do
  grep -qF "$expected" <<<"$out" || { echo "missing: $expected"; exit 1; }
done
if grep -q '^\[E\]' <<<"$out"; then echo "error lines in the output"; exit 1; fi
test -f "$work/persistent/vantaro.log"
out=$(run)
grep -qF "需要拷贝？False" <<<"$out" || { echo "$out"; echo "the second run copied again"; exit 1; }
if grep -qF "更新完毕" <<<"$out"; then echo "$out"; echo "the second run updated again"; exit 1; fi
grep -qF "Main: Welcome to the satellite demo, updated from the server." <<<"$out" || {
  echo "$out"; echo "the second run lost the update"; exit 1; }
echo "run demo ok"
