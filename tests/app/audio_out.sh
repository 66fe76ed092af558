#!/usr/bin/env bash
# `--audio-out FILE`: a headless run records its mix to a complete WAV file as long as the frames it
# ran; paths that cannot be written and missing values fail at once with a message.
#   audio_out.sh VANTARO STAGED_DEMO
set -uo pipefail
vantaro=$1
demo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$1"; exit 1; }

start=$(date +%s.%N)
"$vantaro" run --data "$demo" --persistent "$work/p" --frames 120 --audio-out "$work/mix.wav" >"$work/out.txt" 2>&1
status=$?
end=$(date +%s.%N)
# 120 frames end the run on the start screen (exit 1, saying so): the recording is still whole.
[ $status = 0 ] || { [ $status = 1 ] && grep -qF "ended at its limit (--frames 120)" "$work/out.txt"; } ||
  { cat "$work/out.txt"; fail "run --audio-out exited $status"; }
/usr/bin/python3 - "$work/mix.wav" "$start" "$end" <<'PY' || exit 1
import struct, sys
data = open(sys.argv[1], "rb").read()
riff, size, wave, fmt, fmtlen, code, channels, rate, _, align, bits, tag, datalen = struct.unpack("<4sI4s4sIHHIIHH4sI", data[:44])
assert (riff, wave, tag) == (b"RIFF", b"WAVE", b"data"), "not a WAV file"
assert (code, channels, rate, bits) == (1, 2, 48000, 16), (code, channels, rate, bits)
assert size == len(data) - 8 and datalen == len(data) - 44, "sizes not completed"
frames = datalen // 4
wall = float(sys.argv[3]) - float(sys.argv[2])
# The first frame starts the recording, the last one ends it: 119 frames of at least 1/60 s each.
assert frames >= 118 * 800, "only %d frames recorded for 120 frames run" % frames
assert frames <= wall * 48000, "%d frames recorded in %.2f s" % (frames, wall)
PY

out=$("$vantaro" run --data "$demo" --persistent "$work/p" --frames 1 --audio-out "$work/no/such/mix.wav" 2>&1)
status=$?
[ $status = 1 ] || { echo "$out"; fail "missing folder: exit $status, not 1"; }
grep -qF "no folder for the sound recording $work/no/such/mix.wav" <<<"$out" || { echo "$out"; fail "missing folder: no message"; }
mkdir "$work/dir.wav"
out=$("$vantaro" run --data "$demo" --persistent "$work/p" --frames 1 --audio-out "$work/dir.wav" 2>&1)
[ $? = 1 ] || { echo "$out"; fail "a folder as the recording: not exit 1"; }
grep -qF "cannot write $work/dir.wav" <<<"$out" || { echo "$out"; fail "a folder as the recording: no message"; }
"$vantaro" run --audio-out >/dev/null 2>&1
[ $? = 2 ] || fail "--audio-out without a value: not exit 2"
"$vantaro" run --help | grep -qF -- "--audio-out FILE" || fail "run --help does not name --audio-out"

# exec: the option and App.RecordAudio / App.StopRecording.
cat >"$work/rec.lua" <<'LUA'
App.RunFrames(3)
App.StopRecording()
local ok, err = pcall(App.StopRecording)
assert(not ok and err:find('no recording runs'), tostring(err))
App.RecordAudio(arg_path)
LUA
sed -i "1i arg_path = '$work/second.wav'" "$work/rec.lua"
"$vantaro" exec "$work/rec.lua" --audio-out "$work/first.wav" >"$work/exec.txt" 2>&1 || { cat "$work/exec.txt"; fail "exec --audio-out failed"; }
[ "$(stat -c %s "$work/first.wav")" = $((44 + 3 * 800 * 4)) ] || fail "exec recorded $(stat -c %s "$work/first.wav") bytes, not 3 frames"
[ "$(stat -c %s "$work/second.wav")" = 44 ] || fail "a recording left open at the end is not completed"
out=$("$vantaro" exec "$work/rec.lua" --audio-out "$work/no/such.wav" 2>&1)
[ $? = 1 ] || { echo "$out"; fail "exec into a missing folder: not exit 1"; }
grep -qF "cannot write $work/no/such.wav" <<<"$out" || { echo "$out"; fail "exec into a missing folder: no message"; }
echo "audio out ok"
