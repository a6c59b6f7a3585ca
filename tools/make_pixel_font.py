#!/usr/bin/env python3
"""Turns a pixel-font source (X.font.txt, form in docs/formats.md) into the
glyph table X.uv and the glyph texture X.dds: white texels with the drawn
pixels opaque, the glyphs packed in rows from the top-left corner with a
gap of one scaled pixel around each.

Usage: make_pixel_font.py <source.font.txt> <out.uv> <out.dds>"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_files import write_dds  # noqa: E402


class FontError(Exception):
    pass


def parse_char(word, where):
    if word.upper().startswith("U+") and len(word) > 2:
        try:
            code = int(word[2:], 16)
        except ValueError:
            raise FontError("%s: bad character %r" % (where, word))
    elif len(word) == 1:
        code = ord(word)
    else:
        raise FontError("%s: a character is one letter or U+xxxx, not %r" % (where, word))
    if not 0 < code <= 0xFFFF:
        raise FontError("%s: character %r out of range" % (where, word))
    return code


def read_source(path, seen=None):
    """Settings and glyphs {code: rows} of a source; "glyphs" names another
    source (beside this one) whose glyphs come first."""
    seen = seen or set()
    real = os.path.realpath(path)
    if real in seen:
        raise FontError("%s: glyph sources name each other" % path)
    seen.add(real)
    settings = {"height": None, "scale": 1, "texture": None, "space": 1}
    glyphs = {}
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            where = "%s:%d" % (path, number)
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            words = line.split()
            key = words[0]
            if key == "glyphs" and len(words) == 2:
                other, other_glyphs = read_source(os.path.join(os.path.dirname(path), words[1]), seen)
                glyphs.update(other_glyphs)
                if settings["height"] is None:
                    settings["height"] = other["height"]
            elif key in ("height", "scale", "space") and len(words) == 2:
                settings[key] = int(words[1])
            elif key == "texture" and len(words) == 3:
                settings["texture"] = (int(words[1]), int(words[2]))
            else:
                code = parse_char(key, where)
                rows = words[1:]
                if not rows or any(len(r) != len(rows[0]) for r in rows) or any(c not in ".#" for r in rows for c in r):
                    raise FontError("%s: a glyph's rows are '.' and '#', all of one width" % where)
                glyphs[code] = (rows, where)
    return settings, glyphs


def build(path):
    settings, glyphs = read_source(path)
    height, scale, space = settings["height"], settings["scale"], settings["space"]
    if not height or height <= 0 or scale <= 0 or space < 0 or not settings["texture"]:
        raise FontError("%s: height, scale and texture are needed" % path)
    tex_w, tex_h = settings["texture"]
    for code, (rows, where) in glyphs.items():
        if len(rows) != height:
            raise FontError("%s: %d rows, the font has %d" % (where, len(rows), height))
    if not glyphs:
        raise FontError("%s: no glyphs" % path)
    cell_h = height * scale
    image = [[(255, 255, 255, 0) for _ in range(tex_w)] for _ in range(tex_h)]
    records = []
    x, y = scale, scale
    for code in sorted(glyphs):
        rows, where = glyphs[code]
        w = len(rows[0]) * scale
        if x + w + scale > tex_w:
            x, y = scale, y + cell_h + scale
        if y + cell_h + scale > tex_h or w + 2 * scale > tex_w:
            raise FontError("%s: the glyphs do not fit a %d x %d texture" % (path, tex_w, tex_h))
        for gy, row in enumerate(rows):
            for gx, c in enumerate(row):
                if c == "#":
                    for sy in range(scale):
                        for sx in range(scale):
                            image[y + gy * scale + sy][x + gx * scale + sx] = (255, 255, 255, 255)
        records.append((code, w, x / tex_w, y / tex_h, (x + w) / tex_w, (y + cell_h) / tex_h, 0, space * scale))
        x += w + scale
    widths = [r[1] for r in records]
    codes = [r[0] for r in records]
    metrics = struct.pack("<11i", cell_h, cell_h - scale, scale, 0, 0, sum(widths) // len(widths), max(widths),
                          400, 0, 96, 96)
    metrics += struct.pack("<4H", min(codes), max(codes), 0x3F if 0x3F in glyphs else min(codes),
                           0x20 if 0x20 in glyphs else min(codes))
    metrics += struct.pack("<4B", 0, 0, 0, 0)
    assert len(metrics) == 56
    table = b"font" + struct.pack("<II", 2, len(records)) + metrics
    for code, w, u1, v1, u2, v2, left, right in records:
        table += struct.pack("<HIffffii", code, w, u1, v1, u2, v2, left, right)
    return table, tex_w, tex_h, image


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: make_pixel_font.py <source.font.txt> <out.uv> <out.dds>")
    try:
        table, w, h, image = build(sys.argv[1])
    except (FontError, OSError, ValueError) as e:
        sys.exit("make_pixel_font: %s" % e)
    with open(sys.argv[2], "wb") as f:
        f.write(table)
    write_dds(sys.argv[3], w, h, image)


if __name__ == "__main__":
    main()
