#!/usr/bin/python3
"""Makes the puzzle screen's assets: the picture, one outline per cell and the screen prefab.

Run from anywhere: /usr/bin/python3 demo/src/bundles/puzzle_demo/.make_assets.py
The outputs are committed; the packer skips this file (its name starts with a dot).
"""
import json
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
COL, ROW = 4, 5          # grid of the demo puzzle
CELL = 150               # cell side in UI units at the reference resolution
MARGIN = 40              # outline boxes reach this far into the neighbours (the tabs)
KNOB_R, KNOB_C = 24, 12  # tab circle radius and how far its centre lies beyond the edge
PIC_W, PIC_H = 600, 750  # the picture as the player sees it (upright, COL:ROW)


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) in 0..255, y from the bottom."""
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray(b"\0")
        for x in range(width):
            row.extend(pixel(x, y))
        rows.append(bytes(row))
    raw = zlib.compress(b"".join(rows), 9)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", raw))
        f.write(chunk(b"IEND", b""))


# ---- the picture ----

def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def stars():
    seed, out = 12345, []
    for _ in range(90):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        x = seed % PIC_W
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        y = 300 + seed % (PIC_H - 300)
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        out.append((x, y, 1.0 + (seed % 3) * 0.8))
    return out


STARS = stars()


def rotated(px, py, cx, cy, degrees):
    a = math.radians(degrees)
    dx, dy = px - cx, py - cy
    return dx * math.cos(a) + dy * math.sin(a), -dx * math.sin(a) + dy * math.cos(a)


def picture(x, y):
    px, py = x + 0.5, y + 0.5
    col = mix((70, 20, 110), (8, 12, 48), py / PIC_H)  # purple low, navy high
    for sx, sy, r in STARS:
        d = math.hypot(px - sx, py - sy)
        if d < r + 1:
            col = mix(col, (255, 255, 230), min(1.0, r + 1 - d))
    # comet with a fading tail
    for i in range(40):
        cx, cy = 90 + i * 3.2, 420 + i * 1.6
        d = math.hypot(px - cx, py - cy)
        rad = 9 - i * 0.18
        if d < rad:
            col = mix(col, (120, 255, 220) if i else (255, 255, 255), (1 - i / 40.0) * min(1.0, rad - d))
    # moon with craters
    d = math.hypot(px - 110, py - 640)
    if d < 44:
        c = (200, 200, 210)
        for kx, ky, kr in ((95, 650, 10), (125, 628, 7), (112, 662, 5)):
            if math.hypot(px - kx, py - ky) < kr:
                c = (150, 150, 165)
        col = mix(col, c, 44 - d)
    # sun and its glow
    d = math.hypot(px - 470, py - 640)
    if d < 140:
        col = mix(col, (255, 150, 40), (1 - d / 140.0) ** 2)
    if d < 62:
        col = mix(col, mix((255, 240, 120), (255, 170, 30), d / 62.0), 62 - d)
    # Earth: oceans, continents, a glow
    ex, ey, er = 300, -170, 440
    d = math.hypot(px - ex, py - ey)
    if d < er + 30:
        col = mix(col, (90, 170, 255), (1 - (d - er) / 30.0) * 0.8)
    if d < er:
        land = math.sin(px * 0.021) + math.sin(py * 0.034 + px * 0.011) + math.sin((px + py) * 0.017 + 1.3)
        c = (40, 160, 70) if land > 0.9 else (20, 90, 200)
        if land > 1.9:
            c = (200, 180, 110)
        if py > 240 and land < -1.6:
            c = (245, 250, 255)
        col = mix(c, (10, 40, 110), (d / er) ** 6)
    # orbit ring
    u, v = rotated(px, py, 300, 160, 12)
    ring = (u / 290.0) ** 2 + (v / 120.0) ** 2
    if abs(ring - 1.0) < 0.025 and not (d < er and v < 0):
        col = mix(col, (0, 255, 255), 1.0)
    # satellite: gold body, blue panels with lines, white dish
    u, v = rotated(px, py, 280, 470, 18)
    if abs(u) < 38 and abs(v) < 28:
        col = (230, 180, 40) if (abs(u) < 34 and abs(v) < 24) else (120, 80, 10)
    elif 44 < abs(u) < 150 and abs(v) < 22:
        col = (40, 90, 230) if (int(abs(u)) % 22 > 2 and abs(v) > 2) else (200, 220, 255)
    elif 38 <= abs(u) <= 44 and abs(v) < 4:
        col = (180, 180, 180)
    elif math.hypot(u, v - 44) < 16 and v > 30:
        col = (245, 245, 250)
    # rocket on the left
    u, v = rotated(px, py, 110, 250, -25)
    if abs(u) < 12 and -40 < v < 30:
        col = (235, 60, 60) if v > 18 else (240, 240, 240)
    elif abs(u) < 12 - (v - 30) * 0.6 and 30 <= v < 50:
        col = (235, 60, 60)
    elif -52 < v < -40 and abs(u) < 8:
        col = (255, 200, 40)
    return tuple(int(round(c)) for c in col) + (255,)


def stored_picture(x, y):
    # The board turns its picture a quarter clockwise; the file holds it turned the other way so
    # the board shows it upright: stored (x, y) is upright (y, PIC_H - 1 - x).
    return PICTURE[(PIC_H - 1 - x) * PIC_W + y]


# ---- outlines ----

def knobs():
    """One tab circle per inner edge: (cells it joins, centre, owner cell)."""
    out = []
    for y in range(ROW):
        for x in range(COL):
            if x < COL - 1:
                owner_left = (x * 7 + y * 3) % 2 == 0
                ex = (x + 1) * CELL
                centre = (ex + KNOB_C if owner_left else ex - KNOB_C, y * CELL + CELL / 2)
                out.append(((x, y), (x + 1, y), centre, (x, y) if owner_left else (x + 1, y)))
            if y < ROW - 1:
                owner_low = (x * 5 + y * 11 + 1) % 2 == 0
                ey = (y + 1) * CELL
                centre = (x * CELL + CELL / 2, ey + KNOB_C if owner_low else ey - KNOB_C)
                out.append(((x, y), (x, y + 1), centre, (x, y) if owner_low else (x, y + 1)))
    return out


KNOBS = knobs()


def inside(cell, px, py):
    cx, cy = cell
    mine = [k for k in KNOBS if cell in (k[0], k[1])]
    for _, _, (kx, ky), owner in mine:
        if owner == cell and math.hypot(px - kx, py - ky) < KNOB_R:
            return True
    if not (cx * CELL <= px < (cx + 1) * CELL and cy * CELL <= py < (cy + 1) * CELL):
        return False
    for _, _, (kx, ky), owner in mine:
        if owner != cell and math.hypot(px - kx, py - ky) < KNOB_R:
            return False
    return True


BOX = CELL + 2 * MARGIN


def outline(cell):
    ox, oy = cell[0] * CELL - MARGIN, cell[1] * CELL - MARGIN

    def pixel(x, y):
        hits = sum(inside(cell, ox + x + (i + 0.5) / 3, oy + y + (j + 0.5) / 3) for i in range(3) for j in range(3))
        return (255, 255, 255, int(round(hits * 255 / 9)))

    return pixel


# ---- the screen prefab ----

def rect(anchor_min, anchor_max, pivot, size, pos):
    return {"type": "RectTransform", "fields": {
        "anchorMin": {"x": anchor_min[0], "y": anchor_min[1]}, "anchorMax": {"x": anchor_max[0], "y": anchor_max[1]},
        "pivot": {"x": pivot[0], "y": pivot[1]}, "sizeDelta": {"x": size[0], "y": size[1]},
        "anchoredPosition": {"x": pos[0], "y": pos[1]}}}


def colour(r, g, b, a=1.0):
    return {"r": r, "g": g, "b": b, "a": a}


def text(name, size, pos, value, font_size, anchor=(0, 1), pivot=(0, 1), align=0, col=colour(1, 1, 1)):
    return {"name": name, "layer": 5, "transform": rect(anchor, anchor, pivot, size, pos),
            "components": [{"type": "Text", "fields": {"text": value, "fontSize": font_size, "alignment": align,
                                                       "color": col, "raycastTarget": False}}]}


def prefab():
    board_w, board_h = COL * CELL, ROW * CELL
    unites = []
    for y in range(ROW):
        for x in range(COL):
            unites.append({"name": "unite_%d_%d" % (x, y), "layer": 5,
                           "transform": rect((0, 0), (0, 0), (0, 0), (BOX, BOX), (x * CELL - MARGIN, y * CELL - MARGIN)),
                           "components": [{"type": "Image", "fields": {"sprite": {"asset": "outline_%d_%d" % (x, y)}}}]})
    root = "PuzzleScreen"
    return {
        # A fixed reference-sized rectangle, not one stretched over its parent: the prefab is made
        # before it is parented, and its children are placed against the rectangle it has then.
        "name": root, "layer": 5,
        "transform": rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (1920, 1080), (0, 0)),
        "children": [
            {"name": "Info", "layer": 5, "transform": rect((0, 1), (0, 1), (0, 1), (520, 800), (150, -40)),
             "children": [
                 text("Title", (520, 70), (0, 0), "Satellite jigsaw", 48),
                 text("Hint", (520, 90), (0, -80), "Drag a piece up out of the tray\nand drop it on its cell.", 28,
                      col=colour(0.75, 0.82, 1)),
                 {"name": "PreviewFrame", "layer": 5, "transform": rect((0, 1), (0, 1), (0, 1), (332, 412), (0, -190)),
                  "components": [{"type": "Image", "fields": {"color": colour(0.55, 0.6, 0.8), "raycastTarget": False}}],
                  "children": [{"name": "Preview", "layer": 5,
                                "transform": rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (320, 400), (0, 0)),
                                "components": [{"type": "RawImage", "fields": {"raycastTarget": False}}]}]},
                 text("Status", (520, 50), (0, -620), "", 34),
                 {"name": "Reset", "layer": 5, "transform": rect((0, 1), (0, 1), (0, 1), (240, 80), (0, -690)),
                  "components": [{"type": "Image", "fields": {"color": colour(0.85, 0.35, 0.3)}},
                                 {"type": "Button"}],
                  "children": [text("Label", (240, 80), (0, 0), "Start over", 32, anchor=(0.5, 0.5),
                                    pivot=(0.5, 0.5), align=4)]},
             ]},
            {"name": "Board", "layer": 5, "transform": rect((0.5, 0), (0.5, 0), (0.5, 0), (board_w, board_h), (180, 270)),
             "components": [{"type": "Image", "fields": {"color": colour(0.12, 0.14, 0.3), "raycastTarget": False}}],
             "children": [
                 {"name": "Ghost", "layer": 5, "transform": rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (0, 0)),
                  "components": [{"type": "RawImage", "fields": {"color": colour(1, 1, 1, 0.22), "raycastTarget": False}}]},
                 {"name": "Piece", "active": False, "layer": 5,
                  "transform": rect((0, 0), (0, 0), (0.5, 0.5), (CELL, CELL), (0, 0)),
                  "components": [{"type": "PuzzleItem", "fields": {"img": root + "/Board/Piece/img"}}],
                  "children": [{"name": "img", "layer": 5,
                                "transform": rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (CELL, CELL), (0, 0)),
                                "components": [{"type": "RawImage", "fields": {"material": {"asset": "piece"}}}]}]},
                 {"name": "Shadow", "active": False, "layer": 5,
                  "transform": rect((0, 0), (0, 0), (0.5, 0.5), (CELL, CELL), (0, 0)),
                  "components": [{"type": "RawImage", "fields": {"material": {"asset": "piece"},
                                                                 "color": colour(0, 0, 0, 0.45),
                                                                 "raycastTarget": False}}]},
             ]},
            {"name": "Mask", "active": False, "layer": 5,
             "transform": rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (board_w, board_h), (0, 0)),
             "components": [{"type": "PuzzleMask", "fields": {"col": COL, "row": ROW,
                                                              "unites": [root + "/Mask/" + u["name"] for u in unites]}}],
             "children": unites},
            {"name": "Tray", "layer": 5, "transform": rect((0, 0), (1, 0), (0.5, 0), (0, 230), (0, 15)),
             "components": [{"type": "Image", "fields": {"color": colour(0.2, 0.22, 0.42, 0.9)}},
                            {"type": "ScrollRect", "fields": {"content": root + "/Tray/Content", "horizontal": True,
                                                              "vertical": False, "inertia": False}},
                            {"type": "RectMask2D"},
                            {"type": "LoopListView2", "fields": {
                                "ArrangeType": 2,
                                "ItemPrefabDataList": [{"mItemPrefab": root + "/Tray/PuzzleUIItem", "mPadding": 24,
                                                        "mInitCreateCount": 0}]}}],
             "children": [
                 {"name": "Content", "layer": 5, "transform": rect((0, 0.5), (0, 0.5), (0, 0.5), (0, 200), (0, 0))},
                 {"name": "PuzzleUIItem", "active": False, "layer": 5,
                  "transform": rect((0, 0.5), (0, 0.5), (0.5, 0.5), (180, 180), (0, 0)),
                  "components": [{"type": "PuzzleUIItem", "fields": {"img": root + "/Tray/PuzzleUIItem/img"}},
                                 {"type": "LoopListViewItem2"}],
                  "children": [{"name": "img", "layer": 5,
                                "transform": rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (180, 180), (0, 0)),
                                "components": [{"type": "RawImage", "fields": {"material": {"asset": "piece"}}}]}]},
             ]},
            {"name": "DragLayer", "layer": 5, "transform": rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (0, 0))},
        ]}


if __name__ == "__main__":
    PICTURE = [picture(x, y) for y in range(PIC_H) for x in range(PIC_W)]
    write_png(os.path.join(HERE, "picture.png"), PIC_H, PIC_W, stored_picture)
    for y in range(ROW):
        for x in range(COL):
            write_png(os.path.join(HERE, "outline_%d_%d.png" % (x, y)), BOX, BOX, outline((x, y)))
    with open(os.path.join(HERE, "PuzzleScreen.prefab.json"), "w") as f:
        json.dump(prefab(), f, indent=1, ensure_ascii=False)
        f.write("\n")
    with open(os.path.join(HERE, "piece.mat.json"), "w") as f:
        f.write('{"shader": "Vantaro/PuzzlePiece"}\n')
