#!/usr/bin/env python3
"""Draws "ost_underlay.dds", the panel behind the game's menus: 256 x 256 in
the manner of the game's 8-bit frames, a near-black translucent fill inside
a white rim with a grey inner line, its corners cut in pixel steps. The
outer quarter on each side (64 texels) holds the corners, which the underlay
effect keeps unscaled; the middle stretches.

Usage: make_ost_underlay.py <output folder>"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_files import write_dds  # noqa: E402

SIZE = 256
# One frame pixel of the game is four texels here.
PIXEL = 4
# The stepped corner: how many frame pixels each of the first rows is cut.
CORNER_CUT = [3, 2, 1]


def texel(x, y):
    px, py = x // PIXEL, y // PIXEL
    last = SIZE // PIXEL - 1
    ex = min(px, last - px)  # frame pixels from the nearest edge
    ey = min(py, last - py)
    if ey < len(CORNER_CUT) and ex < CORNER_CUT[ey]:
        return (0, 0, 0, 0)
    if ex < len(CORNER_CUT) and ey < CORNER_CUT[ex]:
        return (0, 0, 0, 0)
    edge = min(ex, ey)
    # Distance from the stepped outline along the corner's diagonal.
    if ex < 4 and ey < 4:
        edge = min(edge, ex + ey - 3)
    if edge <= 0:
        return (252, 252, 252, 255)
    if edge == 1:
        return (0, 0, 0, 235)
    if edge == 2:
        return (124, 124, 124, 235)
    return (8, 8, 24, 215)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rows = [[texel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    write_dds(os.path.join(out, "ost_underlay.dds"), SIZE, SIZE, rows)


if __name__ == "__main__":
    main()
