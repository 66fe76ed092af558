#!/usr/bin/env bash
# Stored state that grows or breaks, met by the program: with the build setting logRotateBytes the
# log file and the analytics events start anew at that size (the full file kept as <file>.1); a
# prefs.db that is not a database is kept aside and a fresh store begins. Every run still reaches
# the menu, and nothing is written outside the persistent folder.
#   limits_and_repairs.sh VANTARO STAGED_DEMO
source "$(dirname "$0")/lib.sh" "$1"
demo=$2
data="$work/packaged"
persistent="$work/persistent"
limit=1024
cp -r "$demo" "$data"
sed -i 's/}[[:space:]]*$/, "logRotateBytes": '$limit'}/' "$data/BuildSettings.json"
grep -qF '"logRotateBytes": '$limit "$data/BuildSettings.json" || fail "the build setting was not written"
mkdir -p "$persistent" "$work/home"
for i in $(seq 200); do printf 'not a database '; done >"$persistent/prefs.db"
garbage=$(md5sum <"$persistent/prefs.db")
listing() { (cd "$data" && find . -type f -exec md5sum {} + | sort); }
packaged_before=$(listing)
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share"

# A file is within the limit, or is one line longer than it (such a line starts a file of its own).
within() { [ "$(wc -c <"$1")" -le $limit ] || [ "$(wc -l <"$1")" -le 1 ]; }

for n in 1 2 3; do
  call run --data "$data" --persistent "$persistent" --until "Demo: menu" --seconds 90
  [ "$status" = 0 ] || fail "run $n: exit $status: $(tail -n 5 <<<"$err")"
  if grep -q '^\[E\]' <<<"$err"; then fail "run $n: error lines: $(grep '^\[E\]' <<<"$err")"; fi
  # One run logs several times the limit; its events (about 1 KB) take two runs to cross it.
  files="vantaro.log vantaro.log.1 analytics/events.jsonl"
  [ $n = 1 ] || files="$files analytics/events.jsonl.1"
  for f in $files; do
    if [ ! -f "$persistent/$f" ]; then fail "run $n: no $f"; continue; fi
    within "$persistent/$f" || fail "run $n: $f has $(wc -c <"$persistent/$f") bytes"
  done
  # The newest line is in the current file.
  [ "$(tail -n 1 "$persistent/vantaro.log")" = "$(grep '^\[' <<<"$err" | tail -n 1)" ] ||
    fail "run $n: the log file does not end with the run's last line"
done
python3 - "$persistent/analytics" <<'PY' || fail "the event files hold a line that is not a JSON record"
import json, sys
for name in ("events.jsonl.1", "events.jsonl"):
    for line in open(f"{sys.argv[1]}/{name}", encoding="utf-8"):
        assert json.loads(line)["type"] == "track", line
PY

# Stored settings: the damaged file was kept aside on first use, and settings are stored again.
cat >"$work/prefs.lua" <<'LUA'
App.Launch()
PlayerPrefs.SetString('repaired', 'yes')
PlayerPrefs.Save()
print('stored ' .. PlayerPrefs.GetString('repaired'))
LUA
call exec "$work/prefs.lua" --data "$data" --persistent "$persistent"
[ "$status" = 0 ] || fail "exec: exit $status: $(tail -n 5 <<<"$err")"
grep -qx "stored yes" <<<"$out" || fail "exec: no stored setting: $out"
aside=("$persistent"/prefs.db.damaged-*)
if [ -f "${aside[0]}" ]; then
  [ "$(md5sum <"${aside[0]}")" = "$garbage" ] || fail "the damaged prefs.db was not kept as it was"
else
  fail "the damaged prefs.db was not kept aside"
fi
[ "$(head -c 15 "$persistent/prefs.db")" = "SQLite format 3" ] || fail "prefs.db is not a fresh database"
cat >"$work/prefs2.lua" <<'LUA'
print('read ' .. PlayerPrefs.GetString('repaired'))
LUA
call exec "$work/prefs2.lua" --persistent "$persistent"
grep -qx "read yes" <<<"$out" || fail "the stored setting did not outlive the program: $out $err"
if grep -q 'PlayerPrefs' <<<"$err"; then fail "a later run still speaks of the stored settings: $err"; fi

[ "$(listing)" = "$packaged_before" ] || fail "the packaged folder changed"
outside=$(find "$work/home" -type f -not -path '*/.cache/*')
[ -z "$outside" ] || fail "files written outside the persistent folder: $outside"
finish
