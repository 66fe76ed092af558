#!/usr/bin/env bash
# run --profile FILE: one CSV row per frame for 120 frames of the demo, each frame's time the sum
# of its parts, script time within it, draw calls, objects and textures counted; once the menu is
# up, script time and memory show. Honest failures for a file that cannot be written.
source "$(dirname "$0")/lib.sh" "$1"
data=$2

call run --data "$data" --persistent "$work/p" --frames 120 --profile "$work/profile.csv"
# 120 frames end the run on the start screen, which it says with exit 1: the profile is still whole.
[ "$status" = 0 ] || { [ "$status" = 1 ] && grep -qF "ended at its limit (--frames 120)" <<<"$err"; } ||
  fail "run --profile: exit $status: $(tail -n 3 <<<"$err")"
check=$(/usr/bin/python3 - "$work/profile.csv" 120 <<'PY'
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1])))
want = int(sys.argv[2])
problems = []
if len(rows) != want: problems.append("%d rows, not %d" % (len(rows), want))
parts = ["input_ms", "update_ms", "tasks_ms", "late_update_ms", "render_ms", "end_ms"]
for i, r in enumerate(rows, 1):
    if int(r["frame"]) != i: problems.append("row %d is frame %s" % (i, r["frame"]))
    total = sum(float(r[p]) for p in parts)
    frame = float(r["frame_ms"])
    if abs(total - frame) > 0.01: problems.append("frame %d: %.3f ms, parts %.3f ms" % (i, frame, total))
    if not (frame > 0) or any(float(r[p]) < 0 for p in parts): problems.append("frame %d: a time is not positive" % i)
    if float(r["lua_ms"]) < 0 or float(r["lua_ms"]) > frame + 0.01: problems.append("frame %d: lua %s ms" % (i, r["lua_ms"]))
    if int(r["draw_calls"]) < 1 or int(r["objects"]) < 1 or int(r["textures"]) < 1: problems.append("frame %d: no draws/objects/textures" % i)
print("; ".join(problems[:5]) if problems else "ok")
PY
)
[ "$check" = ok ] || fail "profile: $check"
head -n 1 "$work/profile.csv" | grep -qx 'frame,frame_ms,input_ms,update_ms,tasks_ms,late_update_ms,render_ms,end_ms,lua_ms,draw_calls,objects,textures,lua_kb' \
  || fail "profile header: $(head -n 1 "$work/profile.csv")"

# Up to the menu: the scripts have run and hold memory.
call run --data "$data" --persistent "$work/p2" --until "Demo: menu" --seconds 60 --profile "$work/menu.csv"
[ "$status" = 0 ] || fail "run --profile to the menu: exit $status"
/usr/bin/python3 - "$work/menu.csv" <<'PY' || fail "profile to the menu: no script time or memory"
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1])))
assert float(rows[-1]["lua_kb"]) > 100, rows[-1]
assert sum(float(r["lua_ms"]) for r in rows) > 0
PY

# Refused before the run: the persistent folder is neither made nor locked.
call run --data "$data" --persistent "$work/unused" --frames 1 --profile "$work/missing/profile.csv"
expect 1 "cannot write the profile $work/missing/profile.csv" "a missing folder"
call run --data "$data" --persistent "$work/unused" --frames 1 --profile "$work"
expect 1 "cannot write the profile $work" "a folder"
[ ! -e "$work/unused" ] || fail "the persistent folder was set up before the profile was refused"
finish
