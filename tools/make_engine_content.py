#!/usr/bin/env python3
"""Makes the engine's font and glyph textures under content/engine/.

- "Font_Tahoma_8_256.uv" and "Font_Tahoma_8_256.dds": DejaVu Sans 8 pt
  (fonts-dejavu-core) rendered by our font generator (the zfontgen tool of
  the build), the grey image turned into white with the grey as alpha.
- "uiglyphs.dds": slider pieces and check boxes of the menus, drawn here.
- "mod_white.dds": the plain white modulation texture.
- "menu_quad.dds": the soft panel behind a menu element, white so that the
  element's state colour tints it.

The controller button pictures are drawn by the build instead
(tools/make_engine_pads.py). All textures are uncompressed 32-bit DDS files (the names are the engine's
content names). Usage: tools/make_engine_content.py [path to zfontgen]
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "content", "engine")
FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def write_dds(path, width, height, pixels):
    """pixels: rows top first of (r, g, b, a) tuples."""
    header = struct.pack("<4sIIIIIII44s", b"DDS ", 124, 0x1007 | 0x8, height, width, width * 4, 0, 1, b"\0" * 44)
    pf = struct.pack("<IIIIIIII", 32, 0x41, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    caps = struct.pack("<IIIII", 0x1000, 0, 0, 0, 0)
    data = bytearray()
    for row in pixels:
        for r, g, b, a in row:
            data += bytes((b, g, r, a))
    with open(path, "wb") as f:
        f.write(header + pf + caps + bytes(data))


def read_bmp_grey(path):
    with open(path, "rb") as f:
        data = f.read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bpp = struct.unpack_from("<H", data, 28)[0]
    assert bpp == 24, "the generator writes 24-bit images"
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        src = (abs(height) - 1 - y) if height > 0 else y
        base = offset + src * stride
        rows.append([data[base + x * 3 + 2] for x in range(width)])
    return width, abs(height), rows


def make_font(zfontgen):
    with tempfile.TemporaryDirectory() as tmp:
        out = subprocess.run([zfontgen, FONT_FILE, "8", tmp], check=True, capture_output=True, text=True)
        folder, name = out.stdout.splitlines()[:2]
        shutil.copyfile(os.path.join(folder, name + ".uv"), os.path.join(OUT, "Font_Tahoma_8_256.uv"))
        w, h, grey = read_bmp_grey(os.path.join(folder, name + ".bmp"))
        assert (w, h) == (256, 256), name
        write_dds(os.path.join(OUT, "Font_Tahoma_8_256.dds"), w, h,
                  [[(255, 255, 255, g) for g in row] for row in grey])


def blank(w, h):
    return [[(0, 0, 0, 0) for _ in range(w)] for _ in range(h)]


def make_ui():
    size = 128
    img = blank(size, size)
    q = 32
    bar = (200, 200, 200, 255)
    for i in range(3):  # slider left end, middle, right end
        for py in range(12, 20):
            for px in range(i * q, i * q + q):
                if (i == 0 and px < 4) or (i == 2 and px >= 2 * q + q - 4):
                    continue
                img[py][px] = bar
    for py in range(4, 28):  # knob at u 0.8125, 16 pixels wide
        for px in range(104, 120):
            img[py][px] = (255, 220, 64, 255)
    for state in range(2):  # check boxes
        x0, y0 = state * q, q
        for py in range(y0 + 6, y0 + 26):
            for px in range(x0 + 6, x0 + 26):
                border = py in (y0 + 6, y0 + 25) or px in (x0 + 6, x0 + 25)
                img[py][px] = (230, 230, 230, 255) if border else (30, 30, 30, 200)
        if state:
            for k in range(12):
                for t in range(2):
                    img[y0 + 10 + k + t][x0 + 10 + k] = (80, 220, 80, 255)
    write_dds(os.path.join(OUT, "uiglyphs.dds"), size, size, img)


def make_menu_quad():
    """64 x 64: the element's rectangle is the middle two thirds (the quad
    is drawn at 150 % of it); full strength there, fading out smoothly over
    the outer sixth on every side, a little stronger at the top."""
    size = 64
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            u = (x + 0.5) / size
            v = (y + 0.5) / size
            dx = max(abs(u - 0.5) - 1.0 / 3.0, 0.0) * 6.0
            dy = max(abs(v - 0.5) - 1.0 / 3.0, 0.0) * 6.0
            t = min((dx * dx + dy * dy) ** 0.5, 1.0)
            soft = 1.0 - t * t * (3.0 - 2.0 * t)
            strength = 0.30 + 0.12 * (1.0 - v)
            row.append((255, 255, 255, int(round(255 * strength * soft))))
        rows.append(row)
    write_dds(os.path.join(OUT, "menu_quad.dds"), size, size, rows)


def main():
    zfontgen = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "bin", "zfontgen")
    os.makedirs(OUT, exist_ok=True)
    make_font(zfontgen)
    make_ui()
    write_dds(os.path.join(OUT, "mod_white.dds"), 4, 4, [[(255, 255, 255, 255)] * 4 for _ in range(4)])
    make_menu_quad()


if __name__ == "__main__":
    main()
