"""Writes the game's palette file from its text form.

    make_palette.py source.palette.txt out.pal

The source lists up to 64 entries, one a line: an index in hexadecimal and
a colour RRGGBB ('#' starts a comment). The file holds 256 entries: the 64
colours repeated up to entry 254 (missing ones black) and entry 255
magenta, the see-through colour. The layout is a RIFF "PAL " palette
(docs/formats.md)."""
import struct
import sys


def read_source(path):
    colours = [(0, 0, 0)] * 64
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            parts = line.split()
            if len(parts) != 2 or len(parts[1]) != 6:
                sys.exit("%s:%d: expected an index and a colour RRGGBB" % (path, number))
            index = int(parts[0], 16)
            if not 0 <= index < 64:
                sys.exit("%s:%d: index %s is not below 0x40" % (path, number, parts[0]))
            value = int(parts[1], 16)
            colours[index] = ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF)
    return colours


def write_palette(path, colours):
    entries = [colours[i % 64] for i in range(255)] + [(255, 0, 255)]
    body = bytearray(struct.pack("<Hh", 0x0300, len(entries)))
    for r, g, b in entries:
        body += bytes((r, g, b, 0))
    data = b"data" + struct.pack("<I", len(body)) + bytes(body)
    riff = b"PAL " + data
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(riff)) + riff)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    write_palette(sys.argv[2], read_source(sys.argv[1]))
