#!/usr/bin/env python3
"""Draws "dialog_backdrop.dds", the panel behind popup messages: 64 x 64,
a dark blue fill, slightly translucent, inside a light rim with a dark
inner line and rounded corners, transparent outside them. The outer 12
texels on each side are the border band that the panel's effect
(popupbackdrop.fxo) keeps at a fixed size on screen; the middle stretches.

Usage: make_popup_backdrop.py <output folder>"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_files import write_dds  # noqa: E402

SIZE = 64
RADIUS = 7.0


def inside(x, y, inset):
    """Whether the texel centre lies in the rounded square inset texels."""
    lo, hi = inset + RADIUS, SIZE - inset - RADIUS
    cx = min(max(x + 0.5, lo), hi)
    cy = min(max(y + 0.5, lo), hi)
    return (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= RADIUS ** 2


def texel(x, y):
    if not inside(x, y, 0):
        return (0, 0, 0, 0)
    if not inside(x, y, 2):
        return (236, 214, 150, 255)  # the rim
    if not inside(x, y, 3):
        return (24, 20, 40, 255)  # the line inside it
    # The fill, a little lighter towards the top.
    shade = int(18 * (1.0 - y / SIZE))
    return (20 + shade, 34 + shade, 84 + shade, 215)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    pixels = [[texel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    write_dds(os.path.join(out, "dialog_backdrop.dds"), SIZE, SIZE, pixels)


if __name__ == "__main__":
    main()
