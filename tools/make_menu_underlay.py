#!/usr/bin/env python3
"""Draws the engine's menu underlay panel, content/engine/"menu_underlay.dds":
64 x 64, a dark translucent panel with a light rim and rounded corners that
fit in the 16-texel corner cells the underlay effect keeps unscaled."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_engine_content import OUT, write_dds  # noqa: E402

SIZE = 64
RADIUS = 12.0


def pixel(x, y):
    # Distance from the panel's rounded-rectangle edge (negative inside).
    cx = min(max(x + 0.5, RADIUS), SIZE - RADIUS)
    cy = min(max(y + 0.5, RADIUS), SIZE - RADIUS)
    d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5 - RADIUS
    if d > 0.0:
        return (0, 0, 0, 0)
    if d > -2.0:
        return (200, 210, 230, 230)
    return (16, 20, 32, 176)


def main():
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    write_dds(os.path.join(OUT, "menu_underlay.dds"), SIZE, SIZE, rows)


if __name__ == "__main__":
    main()
