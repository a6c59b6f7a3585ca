#!/usr/bin/env python3
"""Writes the seed corpus of the world_meshes fuzz target
(fuzz/corpus/world_meshes/): the demo campaign's subpalette table, tile
animations and map as the build converts them (build/content/ostrel/, or
the folder given), each of the first two behind its 16-bit length."""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "content", "ostrel")
    parts = []
    for name in ("Ostrel_Subpalettes.zdd", "Ostrel_Tiles.ani", "Ostrel_Start.map"):
        with open(os.path.join(content, name), "rb") as f:
            parts.append(f.read())
    table, animations, room_map = parts
    seed = struct.pack("<H", len(table)) + table + struct.pack("<H", len(animations)) + animations + room_map
    folder = os.path.join(HERE, "corpus", "world_meshes")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "demo_room"), "wb") as f:
        f.write(seed)
    # No table and no animations: the map alone.
    with open(os.path.join(folder, "map_only"), "wb") as f:
        f.write(struct.pack("<HH", 0, 0) + room_map)


if __name__ == "__main__":
    main()
