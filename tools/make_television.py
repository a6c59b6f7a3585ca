#!/usr/bin/env python3
"""Makes the television the game shows its frame on: the curved glass
"Screen.m3d", the casing around it "Monitor2.m3d", the scanline-and-mask
tile "scanlines_tall_crt_wide.dds" and the grain "filmgrain.dds".

The model's axes: the camera stands on the negative first axis (x) looking
along it, the third axis (z) is up and the second (y) runs to the left as
the camera sees it. The glass is GLASS_HEIGHT tall, centred on the origin,
bulging towards the camera by CURVATURE at its centre. Its texture
coordinates hold the 4:3 picture area, (0, 0) at its top-left corner and
(1, 1) at its bottom-right, which the screen effect fits the frame to, and
reach PICTURE_MARGIN past it on each side: the frame's pixels are wider
than a 4:3 picture's, so its top and bottom lines spill past that area,
and the margin keeps them on the glass (at the default overscan and
curvature every line and column of the frame is shown). The casing is a
bezel BEZEL_WIDTH wide around the glass, its front face BEZEL_FRONT in
front of the origin, with sides that run BEZEL_DEPTH back; its normals
point out of the casing (the light stands at x = -10) and its texture
coordinates run 0 .. 1 over the glass and on past its edge, so that the
casing's shader can tell how far a point lies from the glass.
docs/formats.md lists the parameters.

Usage: make_television.py <output folder>"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_files import write_dds, write_m3d  # noqa: E402

GLASS_HEIGHT = 2.0
PICTURE_MARGIN = (0.06, 0.12)  # texture coordinates past the picture area: across, down
# The picture area keeps its 4:3 shape; the glass is the area with its margins.
GLASS_UV_SPAN = (1.0 + 2.0 * PICTURE_MARGIN[0], 1.0 + 2.0 * PICTURE_MARGIN[1])
GLASS_WIDTH = GLASS_HEIGHT / GLASS_UV_SPAN[1] * 4.0 / 3.0 * GLASS_UV_SPAN[0]
CURVATURE = 0.12
GLASS_SEGMENTS = (32, 24)  # across, down
BEZEL_WIDTH = 0.45
BEZEL_FRONT = 0.16
BEZEL_LIP = 0.03  # how far the bezel's inner edge reaches over the glass
BEZEL_DEPTH = 1.4
EDGE_SEGMENTS = 16  # points along each edge of the casing's rings

SCANLINE_TILE = (12, 32)  # texels: two frame pixels across, one line down
GRAIN_SIZE = 256
GRAIN_SEED = 1987


def glass_depth(y, z):
    """x of the glass at (y, z): -CURVATURE at the centre, 0 at the corners."""
    a = 2.0 * y / GLASS_WIDTH
    b = 2.0 * z / GLASS_HEIGHT
    return -CURVATURE * (1.0 - (a * a + b * b) * 0.5)


def glass_normal(y, z):
    """Out of the glass, towards the camera."""
    dy = CURVATURE * 4.0 * y / (GLASS_WIDTH * GLASS_WIDTH)
    dz = CURVATURE * 4.0 * z / (GLASS_HEIGHT * GLASS_HEIGHT)
    n = (-1.0, dy, dz)
    length = math.sqrt(sum(c * c for c in n))
    return tuple(c / length for c in n)


def picture_uv(y, z):
    return (0.5 - y / GLASS_WIDTH * GLASS_UV_SPAN[0], 0.5 - z / GLASS_HEIGHT * GLASS_UV_SPAN[1])


def glass_uv(y, z):
    """0 .. 1 over the glass: the casing's coordinates, which tell the
    casing's effect how far a point lies from the glass's edge."""
    return (0.5 - y / GLASS_WIDTH, 0.5 - z / GLASS_HEIGHT)


def make_screen():
    across, down = GLASS_SEGMENTS
    positions, normals, uvs, indices = [], [], [], []
    for j in range(down + 1):
        z = GLASS_HEIGHT * (0.5 - j / down)
        for i in range(across + 1):
            y = GLASS_WIDTH * (i / across - 0.5)
            positions.append((glass_depth(y, z), y, z))
            normals.append(glass_normal(y, z))
            uvs.append(picture_uv(y, z))
    for j in range(down):
        for i in range(across):
            a = j * (across + 1) + i
            b, c, d = a + 1, a + across + 1, a + across + 2
            indices += [a, c, b, b, c, d]
    return positions, normals, uvs, indices


def perimeter():
    """Points around the glass's edge, each with its outward direction in
    (y, z); a corner takes both directions, so offset rings keep square
    corners."""
    hw, hh = GLASS_WIDTH / 2.0, GLASS_HEIGHT / 2.0
    corners = [(-hw, hh), (hw, hh), (hw, -hh), (-hw, -hh)]
    points = []
    for k in range(4):
        (y0, z0), (y1, z1) = corners[k], corners[(k + 1) % 4]
        ey, ez = y1 - y0, z1 - z0
        length = math.hypot(ey, ez)
        oy, oz = -ez / length, ey / length  # the edge turned a quarter outwards
        for s in range(EDGE_SEGMENTS):
            t = s / EDGE_SEGMENTS
            y, z = y0 + ey * t, z0 + ez * t
            if s == 0:
                cy, cz = (1.0 if y > 0 else -1.0), (1.0 if z > 0 else -1.0)
                points.append((y, z, cy, cz))
            else:
                points.append((y, z, oy, oz))
    return points


def make_monitor():
    # Rings of the casing from the glass outwards: (offset from the glass's
    # edge, x). The inner lip overlaps the glass in front of it.
    rings = [
        (-BEZEL_LIP, glass_depth(0.0, GLASS_HEIGHT / 2.0) - 0.02),
        (0.06, -BEZEL_FRONT),
        (BEZEL_WIDTH - 0.05, -BEZEL_FRONT),
        (BEZEL_WIDTH, -BEZEL_FRONT + 0.05),
        (BEZEL_WIDTH + 0.02, BEZEL_DEPTH),
    ]
    points = perimeter()
    count = len(points)
    positions, uvs = [], []
    for offset, x in rings:
        for y, z, oy, oz in points:
            py, pz = y + oy * offset, z + oz * offset
            positions.append((x, py, pz))
            uvs.append(glass_uv(py, pz))
    indices = []
    for r in range(len(rings) - 1):
        for k in range(count):
            a = r * count + k
            b = r * count + (k + 1) % count
            c, d = a + count, b + count
            indices += [a, b, c, b, d, c]
    # Smooth normals from the faces, each turned out of the casing: towards
    # the camera and away from the glass's middle.
    sums = [[0.0, 0.0, 0.0] for _ in positions]
    for t in range(0, len(indices), 3):
        i0, i1, i2 = indices[t:t + 3]
        p0, p1, p2 = positions[i0], positions[i1], positions[i2]
        u = [p1[c] - p0[c] for c in range(3)]
        v = [p2[c] - p0[c] for c in range(3)]
        n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
        centre = [(p0[c] + p1[c] + p2[c]) / 3.0 for c in range(3)]
        outward = [-1.0, centre[1], centre[2]]
        if sum(n[c] * outward[c] for c in range(3)) < 0.0:
            n = [-c for c in n]
        for i in (i0, i1, i2):
            for c in range(3):
                sums[i][c] += n[c]
    normals = []
    for s in sums:
        length = math.sqrt(sum(c * c for c in s)) or 1.0
        normals.append(tuple(c / length for c in s))
    return positions, normals, uvs, indices


def scanline_texel(x, y):
    """Alpha: the line's brightness across its height (bright in the
    middle); colour: the aperture grille, red, green and blue stripes."""
    width, height = SCANLINE_TILE
    t = (y + 0.5) / height - 0.5
    profile = 0.2 + 0.8 * math.exp(-(t / 0.3) ** 2)
    stripe = x * 3 // width
    colour = [90, 90, 90]
    colour[stripe] = 255
    return (colour[0], colour[1], colour[2], int(round(255 * profile)))


def make_scanlines():
    width, height = SCANLINE_TILE
    return [[scanline_texel(x, y) for x in range(width)] for y in range(height)]


def make_grain():
    rng = random.Random(GRAIN_SEED)
    rows = []
    for _ in range(GRAIN_SIZE):
        row = []
        for _ in range(GRAIN_SIZE):
            v = max(0, min(255, int(round(128 + rng.gauss(0.0, 40.0)))))
            row.append((v, v, v, 255))
        rows.append(row)
    return rows


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_m3d(os.path.join(out, "Screen.m3d"), *make_screen())
    write_m3d(os.path.join(out, "Monitor2.m3d"), *make_monitor())
    width, height = SCANLINE_TILE
    write_dds(os.path.join(out, "scanlines_tall_crt_wide.dds"), width, height, make_scanlines())
    write_dds(os.path.join(out, "filmgrain.dds"), GRAIN_SIZE, GRAIN_SIZE, make_grain())


if __name__ == "__main__":
    main()
