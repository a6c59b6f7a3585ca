#!/usr/bin/env python3
"""Turns a glyph picture source (X.glyphs.xml, docs/formats.md "Glyph
picture sources") into an uncompressed 32-bit DDS texture.

    <Glyphs Width="64" Height="64" Cell="8">
        <Key Char="." Colour="000000" Alpha="0"/>
        <Key Char="k" Colour="000000"/>
        <Glyph Name="heart_full" X="1" Y="0">
            <Row Pixels="........"/>
            ...
        </Glyph>
    </Glyphs>

The texture is Width x Height pixels, see-through where no glyph is drawn.
A glyph's rows are drawn with their top-left corner at cell (X, Y), cells
being Cell pixels square; a glyph is a whole number of cells wide and high.
Refused, with the reason: a character without a key or with two, rows of
different lengths, a glyph outside the texture or not a whole number of
cells, two glyphs on one cell, two glyphs of one name, an unknown element or
attribute.

Usage: make_glyphs.py <source.glyphs.xml> <out.dds>"""
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_files import write_dds  # noqa: E402


def fail(path, text):
    sys.exit("%s: %s" % (path, text))


def number(path, element, name, low, high):
    text = element.get(name)
    if text is None:
        fail(path, "<%s> needs %s" % (element.tag, name))
    try:
        value = int(text)
    except ValueError:
        fail(path, "%s '%s' is not a whole number" % (name, text))
    if not low <= value <= high:
        fail(path, "%s %d lies outside %d to %d" % (name, value, low, high))
    return value


def check_attributes(path, element, allowed):
    for name in element.attrib:
        if name not in allowed:
            fail(path, "<%s> has no attribute %s" % (element.tag, name))


def read(path):
    root = ET.parse(path).getroot()
    if root.tag != "Glyphs":
        fail(path, "the root is <Glyphs>")
    check_attributes(path, root, ("Width", "Height", "Cell"))
    width = number(path, root, "Width", 1, 4096)
    height = number(path, root, "Height", 1, 4096)
    cell = number(path, root, "Cell", 1, 4096)
    keys = {}
    glyphs = []
    for element in root:
        if element.tag == "Key":
            check_attributes(path, element, ("Char", "Colour", "Alpha"))
            char = element.get("Char", "")
            if len(char) != 1:
                fail(path, "a key's Char is one character")
            if char in keys:
                fail(path, "'%s' has two keys" % char)
            colour = element.get("Colour", "").lstrip("#")
            if len(colour) != 6:
                fail(path, "key '%s': Colour is six hexadecimal digits" % char)
            try:
                rgb = tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))
            except ValueError:
                fail(path, "key '%s': Colour is six hexadecimal digits" % char)
            alpha = number(path, element, "Alpha", 0, 255) if element.get("Alpha") is not None else 255
            keys[char] = rgb + (alpha,)
        elif element.tag == "Glyph":
            check_attributes(path, element, ("Name", "X", "Y"))
            name = element.get("Name")
            if not name:
                fail(path, "a glyph needs a Name")
            rows = []
            for row in element:
                if row.tag != "Row":
                    fail(path, "glyph %s: unknown element <%s>" % (name, row.tag))
                check_attributes(path, row, ("Pixels",))
                rows.append(row.get("Pixels", ""))
            glyphs.append((name, number(path, element, "X", 0, 4096), number(path, element, "Y", 0, 4096), rows))
        else:
            fail(path, "unknown element <%s>" % element.tag)
    return width, height, cell, keys, glyphs


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    path, out = sys.argv[1], sys.argv[2]
    width, height, cell, keys, glyphs = read(path)
    pixels = [[(0, 0, 0, 0)] * width for _ in range(height)]
    taken = {}
    for name, cx, cy, rows in glyphs:
        if name in taken.values():
            fail(path, "two glyphs are named %s" % name)
        if not rows or not rows[0] or any(len(r) != len(rows[0]) for r in rows):
            fail(path, "glyph %s: rows of one length are needed" % name)
        w, h = len(rows[0]), len(rows)
        if w % cell or h % cell:
            fail(path, "glyph %s: %d x %d is not a whole number of %d-pixel cells" % (name, w, h, cell))
        x0, y0 = cx * cell, cy * cell
        if x0 + w > width or y0 + h > height:
            fail(path, "glyph %s lies outside the %d x %d texture" % (name, width, height))
        for y in range(cy, cy + h // cell):
            for x in range(cx, cx + w // cell):
                if (x, y) in taken:
                    fail(path, "glyphs %s and %s share cell (%d, %d)" % (taken[(x, y)], name, x, y))
                taken[(x, y)] = name
        for dy, row in enumerate(rows):
            for dx, char in enumerate(row):
                if char not in keys:
                    fail(path, "glyph %s: '%s' has no key" % (name, char))
                pixels[y0 + dy][x0 + dx] = keys[char]
    write_dds(out, width, height, pixels)


if __name__ == "__main__":
    main()
