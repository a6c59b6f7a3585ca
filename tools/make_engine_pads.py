#!/usr/bin/env python3
"""Draws the controller button pictures of the engine's glyph sets,
"xbox_dxt5.dds", "ps_dxt5.dds" and "gen_dxt5.dds": the 4 x 8 cells of the
glyph atlases at 32 x 32 texels a cell (128 x 256, uncompressed 32-bit
DDS), each family with its own buttons (tools/pad_pictures.py). A button
is a filled ellipse with a darker or lighter rim (a square for the generic
pad) with its picture in the middle, two or three texels to a pixel of the
picture; the PlayStation face buttons' cross, circle, square and triangle
are drawn as smooth strokes instead.

Usage: make_engine_pads.py <output folder>"""
import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_files import write_dds  # noqa: E402
from pad_pictures import FAMILIES, dimmed, picture_rows  # noqa: E402

CELL = 32


def draw_button(img, x, y, w, h, fill, rim, rounded):
    cx, cy = x + w / 2 - 0.5, y + h / 2 - 0.5
    rx, ry = w / 2 - 2, h / 2 - 2
    for py in range(y, y + h):
        for px in range(x, x + w):
            dx, dy = (px - cx) / rx, (py - cy) / ry
            inside = (dx * dx + dy * dy <= 1.0) if rounded else (abs(dx) <= 1 and abs(dy) <= 1)
            if inside:
                edge = (dx * dx + dy * dy > 0.7) if rounded else (abs(dx) > 0.88 or abs(dy) > 0.8)
                img[py][px] = rim if edge else fill


def draw_picture(img, x, y, w, h, picture, large, ink, unlit):
    # A face button's picture, an icon or a dot diamond is drawn three
    # texels to a pixel, other labels two; all centred in the cell.
    rows = picture_rows(picture)
    scale = 3 if large or picture[0][0] in ("icon", "diamond") else 2
    x0 = x + (w - len(rows[0]) * scale) // 2
    y0 = y + (h - len(rows) * scale) // 2
    for gy, row in enumerate(rows):
        for gx, mark in enumerate(row):
            if mark == ".":
                continue
            colour = ink if mark == "1" else unlit
            for sy in range(scale):
                for sx in range(scale):
                    img[y0 + gy * scale + sy][x0 + gx * scale + sx] = colour


# The face symbols as strokes: the distance from a point (relative to the
# cell's middle, in texels) to the symbol's lines.
def _segment(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - (ax + t * vx), py - (ay + t * vy))


def _triangle(px, py):
    a, b, c = (0.0, -7.0), (-7.5, 5.5), (7.5, 5.5)
    return min(_segment(px, py, *a, *b), _segment(px, py, *b, *c), _segment(px, py, *c, *a))


STROKES = {
    "cross": lambda px, py: min(_segment(px, py, -6, -6, 6, 6), _segment(px, py, -6, 6, 6, -6)),
    "circle": lambda px, py: abs(math.hypot(px, py) - 6.5),
    "square": lambda px, py: abs(max(abs(px), abs(py)) - 6.0),
    "triangle": _triangle,
}
HALF_WIDTH = 1.4  # half a stroke's width, in texels
SAMPLES = 4  # per texel and axis


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


def draw_stroke(img, x, y, w, h, distance, fill, ink):
    cx, cy = x + w / 2, y + h / 2
    for py in range(y + 4, y + h - 4):
        for px in range(x + 4, x + w - 4):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    qx = px + (sx + 0.5) / SAMPLES - cx
                    qy = py + (sy + 0.5) / SAMPLES - cy
                    hits += distance(qx, qy) <= HALF_WIDTH
            if hits:
                img[py][px] = mix(fill, ink, hits / (SAMPLES * SAMPLES))


def make(path, family):
    pad = FAMILIES[family]
    img = [[(0, 0, 0, 0) for _ in range(4 * CELL)] for _ in range(8 * CELL)]
    for col, row, span, role, picture in pad["cells"]:
        fill, ink = pad["colours"][role]
        x, y, w = col * CELL, row * CELL, CELL * span
        draw_button(img, x, y, w, CELL, fill, pad["rim"], pad["round"])
        if picture[0][0] == "icon" and picture[0][1] in STROKES:
            draw_stroke(img, x, y, w, CELL, STROKES[picture[0][1]], fill, ink)
        else:
            draw_picture(img, x, y, w, CELL, picture, role.startswith("face"), ink, dimmed(fill))
    write_dds(path, 4 * CELL, 8 * CELL, img)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_engine_pads.py <output folder>")
    os.makedirs(sys.argv[1], exist_ok=True)
    for family, name in (("xbox", "xbox_dxt5.dds"), ("ps", "ps_dxt5.dds"), ("gen", "gen_dxt5.dds")):
        make(os.path.join(sys.argv[1], name), family)


if __name__ == "__main__":
    main()
