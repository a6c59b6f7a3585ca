#!/usr/bin/env python3
"""Seeds for the uv, m3d and font_text fuzz targets: small glyph tables
(current and older form), meshes of versions 2.0 and 2.1 with and without
tangents, and texts of well-formed and broken UTF-8. The engine's own
"Font_Tahoma_8_256.uv" is copied in as well."""
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def uv_table(records, old=False, height=10):
    metrics = struct.pack("<i", height) + b"\0" * 52
    out = b"" if old else b"font" + struct.pack("<I", 2)
    out += struct.pack("<I", len(records)) + metrics
    for code, width, box, left, right in records:
        out += (struct.pack("<B", code) if old else struct.pack("<H", code))
        out += struct.pack("<I4fii", width, *box, left, right)
    return out


def mesh(major, minor, flag, streams, indices=(0, 1, 2, 2, 1, 3), vertices=4):
    out = b".m3d" + bytes((major, minor, 0, 0)) + struct.pack("<iii", len(streams), vertices, len(indices))
    if flag is not None:
        out += bytes((flag,))
    out += struct.pack("<I", 2) + struct.pack("<%dH" % len(indices), *indices)
    for kind, size, values in streams:
        data = struct.pack("<%df" % len(values), *values) if values else b"\0" * (size * vertices)
        out += struct.pack("<II", kind, size) + data
    return out


def main():
    uv = os.path.join(HERE, "corpus", "uv")
    m3d = os.path.join(HERE, "corpus", "m3d")
    os.makedirs(uv, exist_ok=True)
    os.makedirs(m3d, exist_ok=True)
    glyphs = [(0x41, 6, (0.1, 0.2, 0.3, 0.4), 1, 1), (0x20, 4, (0, 0, 0, 0), 0, 0), (0x416, 9, (0.5, 0, 0.6, 0.1), -2, 3)]
    seeds = {
        "small.uv": uv_table(glyphs + [(0x0A, 1, (0, 0, 0, 0), 0, 0)]),
        "old.uv": uv_table([(0x41, 6, (0.1, 0.2, 0.3, 0.4), 1, 1)], old=True),
        "empty.uv": uv_table([]),
    }
    for name, data in seeds.items():
        with open(os.path.join(uv, name), "wb") as f:
            f.write(data)
    engine = os.path.join(HERE, "..", "content", "engine", "Font_Tahoma_8_256.uv")
    if os.path.exists(engine):
        shutil.copyfile(engine, os.path.join(uv, "engine_font.uv"))

    text = os.path.join(HERE, "corpus", "font_text")
    os.makedirs(text, exist_ok=True)
    texts = {
        "german.txt": "\u201eWIESENPFAD.\u201c H\u00fcgeln, Stra\u00dfe\nA \u20ac \U0001F600".encode("utf-8"),
        "broken.txt": b"A\x81\x8d\x8f\x90\x9d \xc0\xaf \xe0\x81\x81 \xed\xa0\x80 \xf4\x90\x80\x80 \xe2\x82A \xc3",
    }
    for name, data in texts.items():
        with open(os.path.join(text, name), "wb") as f:
            f.write(data)

    pos = (0, 12, [0, 0, 0, 1, 0, 0, 0, -1, 0, 1, -1, 0])
    nrm = (1, 12, [0, 0, 1] * 4)
    tex = (5, 8, [0, 0, 1, 0, 0, 1, 1, 1])
    col = (4, 4, None)
    meshes = {
        "v20.m3d": mesh(2, 0, None, [pos, tex]),
        "v21_tangents.m3d": mesh(2, 1, 1, [pos, nrm, tex, col]),
        "v21_plain.m3d": mesh(2, 1, 0, [pos, nrm, tex, (6, 12, None), (20, 4, None)]),
        "v10.m3d": mesh(1, 0, None, [pos]),
    }
    for name, data in meshes.items():
        with open(os.path.join(m3d, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
