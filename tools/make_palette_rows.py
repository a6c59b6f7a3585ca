#!/usr/bin/env python3
"""Turns a palette-row source (X.palrows.txt, form in docs/formats.md) into
X.bmp: a 24-bit picture three pixels wide with one row per palette, top
first, its pixels the palette's first, second and third colour.

Usage: make_palette_rows.py <source.palrows.txt> <out.bmp>"""
import struct
import sys


def read_rows(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            words = line.split()
            if len(words) != 4:
                sys.exit("%s:%d: a row is a name and three colours RRGGBB" % (path, number))
            colours = []
            for word in words[1:]:
                if len(word) != 6:
                    sys.exit("%s:%d: %r is not RRGGBB" % (path, number, word))
                try:
                    value = int(word, 16)
                except ValueError:
                    sys.exit("%s:%d: %r is not RRGGBB" % (path, number, word))
                colours.append(((value >> 16) & 255, (value >> 8) & 255, value & 255))
            rows.append(colours)
    if not rows:
        sys.exit("%s: no palette rows" % path)
    return rows


def write_bmp(path, rows):
    width, height = 3, len(rows)
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for colours in reversed(rows):  # bottom-up
        line = bytearray()
        for r, g, b in colours:
            line += bytes((b, g, r))
        pixels += line + b"\0" * (stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_palette_rows.py <source.palrows.txt> <out.bmp>")
    write_bmp(sys.argv[2], read_rows(sys.argv[1]))


if __name__ == "__main__":
    main()
