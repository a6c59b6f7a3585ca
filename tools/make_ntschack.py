#!/usr/bin/env python3
"""Writes "ntschack.bmp", the carrier table of the composite effect: the
phase of the colour carrier at the left edge of each pixel of the game's
frame, for two frames in turn.

The picture's pixel clock and the colour carrier are in the ratio 3 : 2,
so the carrier advances 2/3 of a cycle a pixel and the pattern repeats
every three pixels; each line starts a third of a cycle on from the one
above, so it repeats every three lines as well. The table is 3 x 3: its
red channel holds the phase for one frame, its green channel the phase
half a cycle on for the next (alternating frames then cancel each other's
fringes). A byte holds 240ths of a cycle, which keeps thirds and halves
exact. Blue is unused (0).

Usage: make_ntschack.py <output folder>"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_files import write_bmp  # noqa: E402

SIZE = 3
STEPS = 240  # a byte's steps per cycle


def phase(x, y, half):
    """Cycles x 3, then half a cycle (in 240ths) for the second frame."""
    thirds = (2 * x + y) % 3
    return (thirds * STEPS // 3 + (STEPS // 2 if half else 0)) % STEPS


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rows = [[(phase(x, y, False), phase(x, y, True), 0) for x in range(SIZE)] for y in range(SIZE)]
    write_bmp(os.path.join(out, "ntschack.bmp"), SIZE, SIZE, rows)


if __name__ == "__main__":
    main()
