#!/usr/bin/env python3
"""Draws the pictures of the game's overlay shaders and of the CRT
reference pattern (docs/formats.md, "Pictures the build makes"):

  crtref.bmp         256 x 208: colour bars, a grid every 16 pixels, a
                     circle, fine line patches and a grey ramp
  crttuner_back.bmp  64 x 128: the tuner's panel
  crttuner_ball.bmp  16 x 16: the tuner's ball on the see-through magenta
  blank.bmp          16 x 16 black: the start of the world's atlases
  thumb_mask.dds     256 x 240: white inside the thumbnail's rounded frame
  thumb_interp.dds   256 x 240: full rows and dimmed rows between them
  thumb_opac.dds     256 x 240: the opacity falling off towards the edges

Usage: make_display_art.py <output folder>"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_files import write_bmp, write_dds  # noqa: E402

MAGENTA = (255, 0, 255)
# Colour bars in the console's colours: white, yellow, cyan, green,
# magenta, red, blue, black.
BARS = [(252, 252, 252), (248, 216, 0), (0, 232, 216), (0, 168, 0),
        (216, 0, 204), (216, 40, 0), (0, 88, 248), (0, 0, 0)]
GREYS = [(0, 0, 0), (60, 60, 60), (124, 124, 124), (188, 188, 188), (252, 252, 252)]


def crtref():
    w, h = 256, 208
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            if y < 96:
                c = BARS[x * len(BARS) // w]
            elif y < 128:
                # Fine lines: 1-, 2- and 4-pixel stripes, vertical then
                # horizontal, in four patches.
                patch = x // 64
                if patch == 0:
                    on = x % 2 == 0
                elif patch == 1:
                    on = (x // 2) % 2 == 0
                elif patch == 2:
                    on = y % 2 == 0
                else:
                    on = ((x + y) // 2) % 2 == 0
                c = (252, 252, 252) if on else (0, 0, 0)
            elif y < 160:
                c = GREYS[x * len(GREYS) // w]
            else:
                c = (0, 0, 0) if (x // 32 + y // 16) % 2 else (24, 24, 60)
            if x % 16 == 0 or y % 16 == 0 or x == w - 1 or y == h - 1:
                c = (252, 252, 252)
            d = math.hypot(x + 0.5 - w / 2, y + 0.5 - h / 2)
            if abs(d - 96) < 0.8 or abs(d - 48) < 0.8:
                c = (252, 216, 0)
            row.append(c)
        rows.append(row)
    return w, h, rows


def tuner_back():
    w, h = 64, 128
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            edge = min(x, y, w - 1 - x, h - 1 - y)
            if edge == 0:
                c = (252, 252, 252)
            elif edge == 1:
                c = (0, 0, 0)
            elif 16 <= y < 112 and abs(x - 32) <= 1:
                c = (124, 124, 124)  # the ball's track
            else:
                c = (24, 24, 60)
            row.append(c)
        rows.append(row)
    return w, h, rows


def tuner_ball():
    w = h = 16
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            d = math.hypot(x + 0.5 - 8, y + 0.5 - 8)
            if d > 7:
                c = MAGENTA
            elif d > 6:
                c = (0, 0, 0)
            elif math.hypot(x + 0.5 - 6, y + 0.5 - 6) < 2:
                c = (252, 252, 252)
            else:
                c = (216, 40, 0)
            row.append(c)
        rows.append(row)
    return w, h, rows


def thumb(kind):
    w, h = 256, 240
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            if kind == "mask":
                # Rounded corners of 12 pixels.
                cx = min(max(x, 12), w - 13)
                cy = min(max(y, 12), h - 13)
                v = 255 if math.hypot(x - cx, y - cy) <= 12 else 0
            elif kind == "interp":
                v = 255 if y % 2 == 0 else 200
            else:
                edge = min(x, y, w - 1 - x, h - 1 - y)
                v = min(255, 96 + edge * 16)
            row.append((v, v, v, 255))
        rows.append(row)
    return w, h, rows


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, picture in (("crtref.bmp", crtref()), ("crttuner_back.bmp", tuner_back()),
                          ("crttuner_ball.bmp", tuner_ball()),
                          ("blank.bmp", (16, 16, [[(0, 0, 0)] * 16 for _ in range(16)]))):
        write_bmp(os.path.join(out, name), *picture)
    for kind in ("mask", "interp", "opac"):
        write_dds(os.path.join(out, "thumb_%s.dds" % kind), *thumb(kind))


if __name__ == "__main__":
    main()
