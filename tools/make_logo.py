#!/usr/bin/env python3
"""Makes the intro's logo content from the logo design (logo_design.py):

- "vtl.m3d": the logo's cells extruded into a solid mesh (positions,
  normals, texture coordinates), laid out so that the intro camera's last
  framing shows it exactly where the logo image sits;
- "vtl.dds": the logo image, 512 x 256, the same cells painted flat;
- "vtl_grid.dds": the grid the mesh shows while it is being drawn in;
- "vtl_grid_mask.dds": the wipe from grid to solid, a ramp across the logo.

Usage: make_logo.py <output folder>"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_files import write_dds, write_m3d  # noqa: E402
from logo_design import logo_grid  # noqa: E402

IMAGE_W, IMAGE_H = 512, 256
CELL = 11
DEPTH = 0.35
# The intro's last framing: the camera 54 units from the logo with a
# 5 degree field of view, the image 0.618 of the screen's height tall, and
# the logo's centre at world (-0.425, -0.0875) with world x pointing up.
SCREEN_HEIGHT = 2.0 * 54.0 * math.tan(math.radians(2.5))
WORLD_PER_PIXEL = 0.618 * SCREEN_HEIGHT / IMAGE_H
CENTRE_X, CENTRE_Y = -0.425, -0.0875
GOLD_TOP = (255, 226, 140)
GOLD_BOTTOM = (214, 150, 52)


def layout():
    grid = logo_grid()
    rows, cols = len(grid), len(grid[0])
    x0 = (IMAGE_W - cols * CELL) // 2
    y0 = (IMAGE_H - rows * CELL) // 2
    return grid, rows, cols, x0, y0


def to_world(px, py, z):
    """Image pixel (x right, y down) and depth to world coordinates: the
    image's right is world -y, its up world +x."""
    u = (px - IMAGE_W / 2) * WORLD_PER_PIXEL
    v = (IMAGE_H / 2 - py) * WORLD_PER_PIXEL
    return (CENTRE_X + v, CENTRE_Y - u, z)


def make_mesh(path):
    grid, rows, cols, x0, y0 = layout()
    positions, normals, uvs, indices = [], [], [], []

    def on(cx, cy):
        return 0 <= cx < cols and 0 <= cy < rows and grid[cy][cx] == 1

    def quad(corners, normal):
        base = len(positions)
        for px, py, z in corners:
            positions.append(to_world(px, py, z))
            normals.append(normal)
            uvs.append((px / IMAGE_W, py / IMAGE_H))
        indices.extend((base, base + 1, base + 2, base, base + 2, base + 3))

    front, back = DEPTH / 2, -DEPTH / 2
    for cy in range(rows):
        for cx in range(cols):
            if not on(cx, cy):
                continue
            l, r = x0 + cx * CELL, x0 + (cx + 1) * CELL
            t, b = y0 + cy * CELL, y0 + (cy + 1) * CELL
            quad([(l, t, front), (r, t, front), (r, b, front), (l, b, front)], (0.0, 0.0, 1.0))
            quad([(l, t, back), (l, b, back), (r, b, back), (r, t, back)], (0.0, 0.0, -1.0))
            if not on(cx - 1, cy):  # image left: world +y
                quad([(l, t, front), (l, b, front), (l, b, back), (l, t, back)], (0.0, 1.0, 0.0))
            if not on(cx + 1, cy):  # image right: world -y
                quad([(r, t, front), (r, t, back), (r, b, back), (r, b, front)], (0.0, -1.0, 0.0))
            if not on(cx, cy - 1):  # image up: world +x
                quad([(l, t, front), (l, t, back), (r, t, back), (r, t, front)], (1.0, 0.0, 0.0))
            if not on(cx, cy + 1):  # image down: world -x
                quad([(l, b, front), (r, b, front), (r, b, back), (l, b, back)], (-1.0, 0.0, 0.0))
    write_m3d(path, positions, normals, uvs, indices)


def gold(fraction):
    return tuple(int(round(a + (b - a) * fraction)) for a, b in zip(GOLD_TOP, GOLD_BOTTOM))


def make_image(path):
    grid, rows, cols, x0, y0 = layout()
    pixels = [[(0, 0, 0, 0)] * IMAGE_W for _ in range(IMAGE_H)]
    for y in range(IMAGE_H):
        cy = (y - y0) // CELL
        if not 0 <= cy < rows:
            continue
        colour = gold((y - y0) / (rows * CELL))
        row = list(pixels[y])
        for x in range(IMAGE_W):
            cx = (x - x0) // CELL
            if 0 <= cx < cols and grid[cy][cx]:
                row[x] = colour + (255,)
        pixels[y] = row
    write_dds(path, IMAGE_W, IMAGE_H, pixels)


def make_grid(path):
    size = 64
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            edge = min(x, y, size - 1 - x, size - 1 - y)
            if edge < 3:
                row.append((110, 230, 255, 255))
            else:
                row.append((12, 34, 48, 200))
        rows.append(row)
    write_dds(path, size, size, rows)


def make_mask(path):
    width, height = 256, 4
    row = []
    for x in range(width):
        v = 255 - x
        row.append((v, v, v, 255))
    write_dds(path, width, height, [row] * height)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    make_mesh(os.path.join(out, "vtl.m3d"))
    make_image(os.path.join(out, "vtl.dds"))
    make_grid(os.path.join(out, "vtl_grid.dds"))
    make_mask(os.path.join(out, "vtl_grid_mask.dds"))


if __name__ == "__main__":
    main()
