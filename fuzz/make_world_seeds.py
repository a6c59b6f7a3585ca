#!/usr/bin/env python3
"""Writes the seed corpora of the map and swatch fuzz targets
(fuzz/corpus/<name>/): the demo campaign's files as the build converts them
(build/content/ostrel/, or the folder given), and small files of older map
versions built here."""
import os
import shutil
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def text(s):
    b = s.encode()
    return struct.pack("<i", len(b)) + b


def version_at_least(version, a, b):
    return version[0] > a or (version[0] == a and version[1] >= b)


def old_map(version, width, height, layers):
    """One room with two entries, a door edge and an area; the remap from 4.4."""
    out = struct.pack("<BBiii", version[0], version[1], width, height, layers) + b"\0" * 16
    out += struct.pack("<i", 1) + struct.pack("<iii", 1, -1, 2)
    for entity_id in (7, 8):
        out += text("name") + text("def")
        if version_at_least(version, 3, 4):
            out += text("third")
        out += struct.pack("<Iff", entity_id, 1.0, 2.0)
        if version_at_least(version, 3, 3):
            out += b"\0" * 8
    for fx in range(width):
        for fy in range(height):
            for layer in range(layers):
                out += struct.pack("<bbB", fx % 3 - 1, fy % 2, layer % 4)
                if version_at_least(version, 3, 2):
                    out += bytes([layer])
                if version_at_least(version, 4, 3):
                    out += bytes([fx * 40 % 256])
    out += struct.pack("<BB", 1, 0x17) + struct.pack("<ii", 2, 3) + text("Cave") + text("Door")
    out += struct.pack("<BB", 0, 0x08) + struct.pack("<ii", 4, 5)
    out += struct.pack("<BB", 0, 0) * 2
    if version[0] == 2:
        out += b"\0" * 3072
    out += struct.pack("<i", 1) + struct.pack("<iiii", 0, 0, 2, 1)
    if version_at_least(version, 3, 1):
        out += bytes([1]) + struct.pack("<I", 0xFF203040) + text('<BGMusic Name="theme.zms"/>')
    if version_at_least(version, 4, 4):
        out += struct.pack("<i", 2) + struct.pack("<iiii", 0, 3, 1, 4)
    return out


def main():
    demo = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "content", "ostrel")
    for name, target in (("Ostrel_Start.map", "map"), ("Ostrel_Tiles.col", "tile_types"),
                         ("Ostrel_Tiles.ani", "tile_animations"), ("Ostrel_Tiles.cus", "custom_tiles")):
        folder = os.path.join(HERE, "corpus", target)
        os.makedirs(folder, exist_ok=True)
        shutil.copyfile(os.path.join(demo, name), os.path.join(folder, name))
    write("map", "v2_0_small.map", old_map((2, 0), 2, 2, 3))
    write("map", "v3_0_small.map", old_map((3, 0), 3, 2, 3))
    write("map", "v3_4_wide.map", old_map((3, 4), 34, 1, 2))
    write("map", "v4_3_layers.map", old_map((4, 3), 2, 3, 4))
    write("map", "v4_4_small.map", old_map((4, 4), 2, 2, 3))


if __name__ == "__main__":
    main()
