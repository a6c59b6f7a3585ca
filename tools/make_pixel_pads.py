#!/usr/bin/env python3
"""Draws the controller button pictures of the game's pixel glyph sets,
"xbox_pixel.dds", "ps_pixel.dds" and "gen_pixel.dds": the 4 x 8 cells of
the glyph atlases at one texel per pixel of the game's 8-pixel line (32 x
64), each family with its own buttons (tools/pad_pictures.py), so that
button prompts in the pixel font stay sharp. Each button is a filled 8 x 8
shape (round for the two branded pads, square for the generic one) with
its picture in the middle.

Usage: make_pixel_pads.py <output folder>"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_files import write_dds  # noqa: E402
from pad_pictures import FAMILIES, dimmed, picture_rows  # noqa: E402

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


def draw_picture(img, x0, y0, width, rows, ink, unlit):
    # Centred, a texel lower when the rows leave an odd space (the button's
    # round top is the narrower end).
    px = x0 + (width - len(rows[0]) + 1) // 2
    py = y0 + (CELL - len(rows) + 1) // 2
    for gy, row in enumerate(rows):
        for gx, mark in enumerate(row):
            if mark != ".":
                img[py + gy][px + gx] = ink if mark == "1" else unlit


def make(path, family):
    pad = FAMILIES[family]
    img = [[(0, 0, 0, 0) for _ in range(4 * CELL)] for _ in range(8 * CELL)]
    for col, row, span, role, picture in pad["cells"]:
        fill, ink = pad["pixel_colours"][role]
        picture = pad.get("pixel_labels", {}).get((col, row), picture)
        rows = picture_rows(picture)
        assert len(rows[0]) <= CELL * span and len(rows) <= CELL, (family, col, row)
        x, y = col * CELL, row * CELL
        draw_button(img, x, y, CELL * span, fill, pad["round"])
        draw_picture(img, x, y, CELL * span, rows, ink, dimmed(fill))
    write_dds(path, 4 * CELL, 8 * CELL, img)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_pixel_pads.py <output folder>")
    os.makedirs(sys.argv[1], exist_ok=True)
    for family in ("xbox", "ps", "gen"):
        make(os.path.join(sys.argv[1], family + "_pixel.dds"), family)


if __name__ == "__main__":
    main()
