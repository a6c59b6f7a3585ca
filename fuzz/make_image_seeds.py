#!/usr/bin/env python3
"""Writes the seed corpora of the dds, bmp, palette and nes_palette fuzz targets
(fuzz/corpus/<name>/) from small images built here."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def dds(width, height, levels=0, fourcc=None, bits=32, cube=False, data=b""):
    flags = 0x1007 | (0x20000 if levels else 0)
    if fourcc:
        pf = struct.pack("<8I", 32, 0x4, struct.unpack("<I", fourcc)[0], 0, 0, 0, 0, 0)
    else:
        pf = struct.pack("<8I", 32, 0x41 if bits == 32 else 0x40, 0, bits, 0xFF0000, 0xFF00, 0xFF,
                         0xFF000000 if bits == 32 else 0)
    caps = 0x1000 | (0x400008 if levels else 0) | (0x8 if cube else 0)
    header = struct.pack("<7I", 124, flags, height, width, 0, 0, levels) + b"\0" * 44 + pf
    header += struct.pack("<5I", caps, 0xFE00 if cube else 0, 0, 0, 0)
    return b"DDS " + header + data


def ramp(n):
    return bytes(i * 37 & 0xFF for i in range(n))


def bmp(width, height, bits, rows, table=b""):
    pixels = b""
    for row in rows:
        pixels += row + b"\0" * (-len(row) % 4)
    offset = 54 + len(table)
    head = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels), 2835, 2835, 0, 0)
    return head + info + table + pixels


def pal(count, entries):
    body = struct.pack("<Hh", 0x300, count) + entries
    return b"RIFF" + struct.pack("<I", 12 + len(body)) + b"PAL data" + struct.pack("<I", len(body)) + body


write("dds", "rgba_4x2.dds", dds(4, 2, data=ramp(32)))
write("dds", "rgb24_mips.dds", dds(4, 4, levels=3, bits=24, data=ramp(48 + 12 + 3)))
write("dds", "dxt1_mips.dds", dds(8, 8, levels=4, fourcc=b"DXT1", data=ramp(32 + 8 + 8 + 8)))
write("dds", "dxt5_cube.dds", dds(4, 4, levels=2, fourcc=b"DXT5", cube=True, data=ramp(6 * 32)))
write("dds", "dxt3_odd.dds", dds(5, 3, fourcc=b"DXT3", data=ramp(32)))

write("bmp", "rgb_3x2.bmp", bmp(3, 2, 24, [ramp(9), ramp(9)[::-1]]))
write("bmp", "indexed_5x2.bmp", bmp(5, 2, 8, [bytes([1, 2, 3, 4, 5]), bytes([250, 0, 7, 8, 9])], ramp(1024)))
write("bmp", "argb_2x2.bmp", bmp(2, 2, 32, [ramp(8), ramp(8)]))
write("bmp", "high_3x1.bmp", bmp(3, 1, 16, [ramp(6)]))

# The first byte picks the bitmap's bits per pixel: 7 -> 256 entries, 1 -> 4.
write("palette", "full.pal", b"\x07" + pal(256, ramp(1024)))
write("palette", "four.pal", b"\x01" + pal(4, ramp(16)))
write("palette", "short.pal", b"\x07" + pal(256, ramp(100)))

# The game's palette files: whole, a count above 256, a negative count and
# one shorter than its count.
write("nes_palette", "full.pal", pal(256, ramp(1024)))
write("nes_palette", "large_count.pal", pal(1000, ramp(1024)))
write("nes_palette", "negative_count.pal", pal(-3, ramp(16)))
write("nes_palette", "short.pal", pal(256, ramp(101)))
