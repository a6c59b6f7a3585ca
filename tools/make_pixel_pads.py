#!/usr/bin/env python3
"""Draws the controller button pictures of the game's pixel glyph sets,
"xbox_pixel.dds", "ps_pixel.dds" and "gen_pixel.dds": the engine's button
grid (4 x 8 cells, the same labels as tools/make_engine_content.py draws
for the engine's sets) at one texel per pixel of the game's 8-pixel line,
so that button prompts in the pixel font stay sharp. Each button is a
filled 8 x 8 shape (round for the two pads, square for the generic one)
with its label in white.

Usage: make_pixel_pads.py <output folder>"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_files import write_dds  # noqa: E402
from make_engine_content import CELLS, GLYPHS  # noqa: E402

CELL = 8
# The rows of a round 8 x 8 button ("#" filled).
ROUND = ["..####..", ".######.", "########", "########", "########", "########", ".######.", "..####.."]


def draw_button(img, x0, y0, width, fill, rounded):
    for y in range(CELL):
        for x in range(width):
            if rounded:
                # Stretch the round shape's middle over double cells.
                sx = x if x < 4 else (CELL - (width - x) if x >= width - 4 else 4)
                if ROUND[y][sx] != "#":
                    continue
            img[y0 + y][x0 + x] = fill


def draw_label(img, x0, y0, width, text):
    wide = len(text) * 4 - 1
    px = x0 + (width - wide + 1) // 2
    py = y0 + 1 if len(text) > 1 else y0 + 2
    for ch in text:
        rows = GLYPHS[ch]
        for gy in range(5):
            for gx in range(3):
                if rows[gy][gx] == "1":
                    x = px + gx
                    if x0 <= x < x0 + width:
                        img[py + gy][x] = (252, 252, 252, 255)
        px += 4


def make(path, fill, rounded):
    img = [[(0, 0, 0, 0) for _ in range(4 * CELL)] for _ in range(8 * CELL)]
    for col, row, label, span in CELLS:
        x, y = col * CELL, row * CELL
        draw_button(img, x, y, CELL * span, fill, rounded)
        draw_label(img, x, y, CELL * span, label)
    write_dds(path, 4 * CELL, 8 * CELL, img)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_pixel_pads.py <output folder>")
    os.makedirs(sys.argv[1], exist_ok=True)
    make(os.path.join(sys.argv[1], "xbox_pixel.dds"), (0, 168, 0, 255), True)
    make(os.path.join(sys.argv[1], "ps_pixel.dds"), (0, 88, 248, 255), True)
    make(os.path.join(sys.argv[1], "gen_pixel.dds"), (124, 124, 124, 255), False)


if __name__ == "__main__":
    main()
