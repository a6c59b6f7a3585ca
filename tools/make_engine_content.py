#!/usr/bin/env python3
"""Makes the engine's font and glyph textures under content/engine/.

- "Font_Tahoma_8_256.uv" and "Font_Tahoma_8_256.dds": DejaVu Sans 8 pt
  (fonts-dejavu-core) rendered by our font generator (the zfontgen tool of
  the build), the grey image turned into white with the grey as alpha.
- "xbox_dxt5.dds", "ps_dxt5.dds", "gen_dxt5.dds": controller button
  pictures on the 4 x 8 grid of the glyph atlases, drawn here.
- "uiglyphs.dds": slider pieces and check boxes of the menus, drawn here.
- "mod_white.dds": the plain white modulation texture.
- "menu_quad.dds": the soft panel behind a menu element, white so that the
  element's state colour tints it.

All textures are uncompressed 32-bit DDS files (the names are the engine's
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


# A 3 x 5 pixel alphabet for the button labels.
GLYPHS = {
    "A": ["010", "101", "111", "101", "101"], "B": ["110", "101", "110", "101", "110"],
    "X": ["101", "101", "010", "101", "101"], "Y": ["101", "101", "010", "010", "010"],
    "L": ["100", "100", "100", "100", "111"], "R": ["110", "101", "110", "101", "101"],
    "T": ["111", "010", "010", "010", "010"], "S": ["011", "100", "010", "001", "110"],
    "H": ["101", "101", "111", "101", "101"], "P": ["110", "101", "110", "100", "100"],
    "O": ["010", "101", "101", "101", "010"], "1": ["010", "110", "010", "010", "111"],
    "2": ["110", "001", "010", "100", "111"], "^": ["010", "101", "000", "000", "000"],
    "v": ["000", "000", "000", "101", "010"], "<": ["001", "010", "100", "010", "001"],
    ">": ["100", "010", "001", "010", "100"], "+": ["000", "010", "111", "010", "000"],
    "-": ["000", "000", "111", "000", "000"], "=": ["000", "111", "000", "111", "000"],
    "#": ["101", "111", "101", "111", "101"], "M": ["101", "111", "111", "101", "101"],
}

CELLS = [  # (column, row, label, width in cells)
    (0, 0, "A", 1), (1, 0, "B", 1), (2, 0, "X", 1), (3, 0, "Y", 1),
    (0, 1, "^", 1), (1, 1, "v", 1), (2, 1, "<", 1), (3, 1, ">", 1),
    (0, 2, "L^", 1), (1, 2, "Lv", 1), (2, 2, "L<", 1), (3, 2, "L>", 1),
    (0, 3, "R^", 1), (1, 3, "Rv", 1), (2, 3, "R<", 1), (3, 3, "R>", 1),
    (0, 4, "LS", 1), (1, 4, "RS", 1), (2, 4, "-", 1), (3, 4, "=", 1),
    (0, 5, "L1", 1), (1, 5, "R1", 1), (2, 5, "L2", 1), (3, 5, "R2", 1),
    (0, 6, "#", 2), (2, 6, "H", 1),
    (0, 7, "-", 2), (2, 7, "=", 2),
]


def blank(w, h):
    return [[(0, 0, 0, 0) for _ in range(w)] for _ in range(h)]


def draw_label(img, cx, cy, text, scale, colour):
    width = len(text) * 4 * scale - scale
    x0 = cx - width // 2
    y0 = cy - 5 * scale // 2
    for i, ch in enumerate(text):
        rows = GLYPHS[ch]
        for gy in range(5):
            for gx in range(3):
                if rows[gy][gx] == "1":
                    for sy in range(scale):
                        for sx in range(scale):
                            img[y0 + gy * scale + sy][x0 + (i * 4 + gx) * scale + sx] = colour


def draw_button(img, x, y, w, h, fill, rounded):
    cx, cy = x + w / 2 - 0.5, y + h / 2 - 0.5
    rx, ry = w / 2 - 2, h / 2 - 2
    for py in range(y, y + h):
        for px in range(x, x + w):
            dx, dy = (px - cx) / rx, (py - cy) / ry
            inside = (dx * dx + dy * dy <= 1.0) if rounded else (abs(dx) <= 1 and abs(dy) <= 1)
            if inside:
                edge = (dx * dx + dy * dy > 0.7) if rounded else (abs(dx) > 0.88 or abs(dy) > 0.8)
                img[py][px] = (40, 40, 40, 255) if edge else fill


def make_pad(name, fill, rounded):
    cw, ch = 32, 32
    img = blank(4 * cw, 8 * ch)
    for col, row, label, span in CELLS:
        x, y = col * cw, row * ch
        draw_button(img, x, y, cw * span, ch, fill, rounded)
        draw_label(img, x + cw * span // 2, y + ch // 2, label, 2 if len(label) == 1 else 2, (255, 255, 255, 255))
    write_dds(os.path.join(OUT, name), 4 * cw, 8 * ch, img)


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
    make_pad("xbox_dxt5.dds", (60, 160, 60, 255), True)
    make_pad("ps_dxt5.dds", (60, 90, 190, 255), True)
    make_pad("gen_dxt5.dds", (110, 110, 110, 255), False)
    make_ui()
    write_dds(os.path.join(OUT, "mod_white.dds"), 4, 4, [[(255, 255, 255, 255)] * 4 for _ in range(4)])
    make_menu_quad()


if __name__ == "__main__":
    main()
