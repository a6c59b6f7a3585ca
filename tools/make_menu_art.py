#!/usr/bin/env python3
"""Makes the engine's title and calibration pictures:

- "default_title.dds": 512 x 256, the game's name in the logo's lettering
  (logo_design.py), gold with a dark outline and a drop shadow, over a bar;
- "default_calibration.dds": 256 x 192 (4:3), grey steps from black to
  white with marks just above black and just below white, so that the
  brightness setting can be judged: the marks should all be just visible.

The game's own copies ("title_text.dds", "calibration.dds") are the same
pictures under the names the game asks for.

Usage: make_menu_art.py <output folder> [<title name> <calibration name>]"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_files import write_dds  # noqa: E402
from logo_design import LOGO_TEXT, text_grid  # noqa: E402


def make_title(path):
    width, height, cell = 512, 256, 12
    grid = text_grid(LOGO_TEXT)
    rows, cols = len(grid), len(grid[0])
    x0 = (width - cols * cell) // 2
    y0 = (height - rows * cell) // 2 - 16

    def lit(x, y):
        cx, cy = (x - x0) // cell, (y - y0) // cell
        return 0 <= cx < cols and 0 <= cy < rows and x >= x0 and y >= y0 and grid[cy][cx] == 1

    pixels = []
    for y in range(height):
        row = []
        for x in range(width):
            if lit(x, y):
                f = (y - y0) / (rows * cell)
                row.append((255, int(236 - 90 * f), int(150 - 110 * f), 255))
            elif any(lit(x + dx, y + dy) for dx in (-2, 0, 2) for dy in (-2, 0, 2)):
                row.append((30, 16, 8, 255))
            elif lit(x - 6, y - 6):
                row.append((0, 0, 0, 150))
            elif y0 + rows * cell + 18 <= y < y0 + rows * cell + 24 and x0 <= x < x0 + cols * cell:
                row.append((200, 120, 40, 230))
            else:
                row.append((0, 0, 0, 0))
        pixels.append(row)
    write_dds(path, width, height, pixels)


def make_calibration(path):
    width, height = 256, 192
    steps = 8
    pixels = []
    for y in range(height):
        row = []
        for x in range(width):
            if x < 4 or y < 4 or x >= width - 4 or y >= height - 4:
                row.append((128, 128, 128, 255))
                continue
            band = (y - 4) * 3 // (height - 8)
            column = (x - 4) * steps // (width - 8)
            if band == 0:
                v = column * 255 // (steps - 1)
            elif band == 1:
                # Marks 2 to 16 levels above black on black.
                v = (column + 1) * 2 if (x // 8 + y // 8) % 2 else 0
            else:
                # Marks 2 to 16 levels below white on white.
                v = 255 - (column + 1) * 2 if (x // 8 + y // 8) % 2 else 255
            row.append((v, v, v, 255))
        pixels.append(row)
    write_dds(path, width, height, pixels)


def main():
    if len(sys.argv) not in (2, 4):
        sys.exit(__doc__)
    out = sys.argv[1]
    title, calibration = sys.argv[2:4] if len(sys.argv) == 4 else ("default_title.dds", "default_calibration.dds")
    os.makedirs(out, exist_ok=True)
    make_title(os.path.join(out, title))
    make_calibration(os.path.join(out, calibration))


if __name__ == "__main__":
    main()
