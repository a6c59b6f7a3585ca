#!/usr/bin/env python3
"""Writes the seed corpora of the console history, tile atlas and room
entity fuzz targets (fuzz/corpus/<name>/): history files as a player or
the game writes them, sheet sizes of the forms the atlas meets, and the
map fuzz target's seeds (fuzz/corpus/map/, see make_world_seeds.py)
behind campaign prefixes."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def atlas(largest, sizes):
    return struct.pack("<i", largest) + b"".join(struct.pack("<ii", w, h) for w, h in sizes)


def main():
    write("console_history", "saved.txt",
          "MemoryLine00: quickstart Ostrel.odd\r\nMemoryLine01: set video crtsim 0\r\nMemoryLine02: show DevMode\r\n")
    write("console_history", "hand-edited.txt",
          "; my lines\nMemoryLine05: version\n\n[Other]\nMemoryLine06: not a top-level key\nMemoryLine23: last")
    write("console_history", "long-lines.txt",
          "MemoryLine00: " + "x" * 70 + "\r\nMemoryLine01: " + "\u00e9" * 40 + "\r\nMemoryLine02:    \r\n")

    write("tile_atlas", "demo.bin", atlas(8192, [(128, 128), (64, 32), (256, 64)]))
    write("tile_atlas", "rows.bin", atlas(8192, [(64, 8), (32, 32), (40, 8), (48, 32), (40, 32)]))
    write("tile_atlas", "overflow.bin", atlas(64, [(64, 48), (64, 32), (64, 16), (128, 8)]))
    write("tile_atlas", "not-loaded.bin", atlas(0, [(0, 0), (8, 8), (-5, 3), (2147483647, 1)]))

    maps = os.path.join(HERE, "corpus", "map")
    for prefix, name in (("Ostrel_", "Ostrel_Start.map"), ("", "v4_4_small.map"), ("../", "v3_4_wide.map")):
        with open(os.path.join(maps, name), "rb") as f:
            write("room_entities", name, prefix.encode() + b"\n" + f.read())


if __name__ == "__main__":
    main()
