#!/usr/bin/env python3
"""Draws "ost_font_overlay.dds", the texture the menu font's glyphs are
multiplied by over each glyph's square cell: 32 x 32, opaque, white in the
upper half stepping down in 8-bit bands to a warm grey at the bottom, so
the menus' letters read as lit from above.

Usage: make_font_overlay.py <output folder>"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_files import write_dds  # noqa: E402

SIZE = 32
# Bands of four rows from the middle down: red, green, blue.
BANDS = [(252, 252, 252), (252, 240, 220), (240, 216, 188), (216, 188, 160)]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_font_overlay.py <output folder>")
    rows = []
    for y in range(SIZE):
        band = max(0, (y - SIZE // 2) // 4)
        r, g, b = BANDS[min(band, len(BANDS) - 1)]
        rows.append([(r, g, b, 255)] * SIZE)
    os.makedirs(sys.argv[1], exist_ok=True)
    write_dds(os.path.join(sys.argv[1], "ost_font_overlay.dds"), SIZE, SIZE, rows)


if __name__ == "__main__":
    main()
