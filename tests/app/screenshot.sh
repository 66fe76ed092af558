#!/usr/bin/env bash
# `vantaro run --screenshot` saves the frame the renderer drew: the demo's start screen once its
# copy is done (the version check begins), with its background, state text and full progress bar.
set -euo pipefail
vantaro=$1
demo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$vantaro" run --data "$demo" --persistent "$work/persistent" --until "UIStart: 检查更新中..." --seconds 60 \
  --screenshot "$work/shot.png" >"$work/out.txt" 2>&1 || { cat "$work/out.txt"; echo "run failed"; exit 1; }
if grep -q '^\[E\]' "$work/out.txt"; then cat "$work/out.txt"; echo "error lines in the output"; exit 1; fi
# Decode the PNG (8-bit RGBA, any row filters) and look for the background, the text and the bar.
/usr/bin/python3 - "$work/shot.png" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
pos, idat, width, height = 8, b"", 0, 0
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        assert depth == 8 and colour == 6, f"unexpected PNG layout {depth} {colour}"
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
raw, stride, rows, prev = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
for y in range(height):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - 4] if i >= 4 else 0
        b = prev[i]
        c = prev[i - 4] if i >= 4 else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line
def px(x, y):  # y from the top, as the file stores rows
    r = rows[y]; return tuple(r[x * 4:x * 4 + 3])
assert (width, height) == (1920, 1080), (width, height)
near = lambda a, b: all(abs(p - q) <= 3 for p, q in zip(a, b))
assert near(px(20, 20), (8, 15, 33)), f"background {px(20, 20)}"
assert near(px(960, 540 + 350), (51, 204, 115)), f"progress bar {px(960, 890)}"
white = sum(1 for y in range(760, 840) for x in range(400, 1520) if min(px(x, y)) > 200)
assert white > 2000, f"state text: {white} white pixels"
print("screenshot ok")
PY
