"""The controller button pictures of the three pad families, shared by the
tools that draw them: tools/make_engine_pads.py (the engine's glyph
textures, 32 x 32 texels a cell) and tools/make_pixel_pads.py (the game's
pixel glyph sets, 8 x 8 texels a cell, one texel to a pixel of the game's
8-pixel line).

Each family shows its own buttons:

- "xbox": round buttons; the face buttons A, B, X and Y in green, red, blue
  and yellow, the shoulders LB, RB, LT and RT, the stick buttons LS and RS,
  View (two squares) and Menu (three lines);
- "ps": round dark buttons; the face buttons' cross, circle, square and
  triangle in their blue, red, pink and green, the shoulders L1, R1, L2 and
  R2, the stick buttons L3 and R3, SHARE, OPTIONS, the touchpad and the PS
  button;
- "gen", any other pad: square grey buttons; the face buttons by their
  place, four dots in a diamond with the one meant lit (the bottom one for
  "a"), the shoulders L1, R1, L2 and R2, the stick buttons LS and RS, and
  small arrows for back and start.

The cells are those of the glyph atlases: a grid of 4 columns by 8 rows,
"a" "b" "x" "y" in row 0, the pad's arrows in row 1, the sticks' directions
in rows 2 and 3, the stick buttons and back and start in row 4, the
shoulders and triggers in row 5; the pad with a touchpad has the touchpad
and home in row 6 and back and start as double cells in row 7."""

# Small pictures: rows of "1" (ink) and "." (none). The letters and signs
# are 3 x 5; the icons may be wider.
SYMBOLS = {
    "A": [".1.", "1.1", "111", "1.1", "1.1"], "B": ["11.", "1.1", "11.", "1.1", "11."],
    "X": ["1.1", "1.1", ".1.", "1.1", "1.1"], "Y": ["1.1", "1.1", ".1.", ".1.", ".1."],
    "L": ["1..", "1..", "1..", "1..", "111"], "R": ["11.", "1.1", "11.", "1.1", "1.1"],
    "T": ["111", ".1.", ".1.", ".1.", ".1."], "S": [".11", "1..", ".1.", "..1", "11."],
    "H": ["1.1", "1.1", "111", "1.1", "1.1"], "P": ["11.", "1.1", "11.", "1..", "1.."],
    "O": [".1.", "1.1", "1.1", "1.1", ".1."], "E": ["111", "1..", "11.", "1..", "111"],
    "I": ["111", ".1.", ".1.", ".1.", "111"], "N": ["11.", "1.1", "1.1", "1.1", "1.1"],
    "1": [".1.", "11.", ".1.", ".1.", "111"], "2": ["11.", "..1", ".1.", "1..", "111"],
    "3": ["11.", "..1", ".1.", "..1", "11."],
    "^": [".1.", "1.1", "...", "...", "..."], "v": ["...", "...", "...", "1.1", ".1."],
    "<": ["..1", ".1.", "1..", ".1.", "..1"], ">": ["1..", ".1.", "..1", ".1.", "1.."],
    # Icons.
    "cross": ["1...1", ".1.1.", "..1..", ".1.1.", "1...1"],
    "circle": [".111.", "1...1", "1...1", "1...1", ".111."],
    "square": ["11111", "1...1", "1...1", "1...1", "11111"],
    "triangle": ["..1..", ".1.1.", ".1.1.", "1...1", "11111"],
    "view": ["111..", "1.111", "111.1", "..1.1", "..111"],
    "menu": ["111", "...", "111", "...", "111"],
    "back": ["..1", ".11", "111", ".11", "..1"],
    "start": ["1..", "11.", "111", "11.", "1.."],
    "touchpad": ["111111111", "1.......1", "1.......1", "111111111"],
}

# Four dots in a diamond, one of them lit: a generic pad's face button by
# its place. Each dot is 2 x 2 in a 6 x 6 picture.
DIAMOND_DOTS = {"south": (2, 4), "east": (4, 2), "west": (0, 2), "north": (2, 0)}

WHITE = (252, 252, 252, 255)
BLACK = (0, 0, 0, 255)


def label(text):
    """A label of letters and signs, one symbol each."""
    return [("text", ch) for ch in text]


def icon(name):
    return [("icon", name)]


def diamond(place):
    return [("diamond", place)]


def standard_cells(face, sticks, stick_buttons, shoulders, back, start):
    """The standard pad's cells: (column, row, width in cells, role,
    picture). "face" maps a b x y to pictures."""
    cells = [(0, 0, 1, "face_a", face["a"]), (1, 0, 1, "face_b", face["b"]),
             (2, 0, 1, "face_x", face["x"]), (3, 0, 1, "face_y", face["y"]),
             (0, 1, 1, "other", label("^")), (1, 1, 1, "other", label("v")),
             (2, 1, 1, "other", label("<")), (3, 1, 1, "other", label(">"))]
    for row, stick in ((2, sticks[0]), (3, sticks[1])):
        for col, sign in enumerate("^v<>"):
            cells.append((col, row, 1, "other", label(stick + sign)))
    cells += [(0, 4, 1, "other", label(stick_buttons[0])), (1, 4, 1, "other", label(stick_buttons[1])),
              (2, 4, 1, "other", back), (3, 4, 1, "other", start)]
    for col, name in enumerate(shoulders):
        cells.append((col, 5, 1, "other", label(name)))
    return cells


# Per family: the button's shape, the colours by role (button fill, ink)
# at the engine's size and at the pixel size, and the cells.
FAMILIES = {
    "xbox": {
        "round": True,
        "rim": (40, 40, 40, 255),
        "colours": {
            "face_a": ((64, 168, 48, 255), WHITE), "face_b": ((208, 48, 40, 255), WHITE),
            "face_x": ((40, 104, 216, 255), WHITE), "face_y": ((232, 184, 24, 255), BLACK),
            "other": ((72, 72, 72, 255), WHITE),
        },
        "pixel_colours": {
            "face_a": ((0, 168, 0, 255), WHITE), "face_b": ((216, 40, 0, 255), WHITE),
            "face_x": ((0, 88, 248, 255), WHITE), "face_y": ((248, 184, 0, 255), BLACK),
            "other": ((88, 88, 88, 255), WHITE),
        },
        "cells": standard_cells({"a": label("A"), "b": label("B"), "x": label("X"), "y": label("Y")},
                                ("L", "R"), ("LS", "RS"), ("LB", "RB", "LT", "RT"), icon("view"), icon("menu")),
    },
    "ps": {
        "round": True,
        "rim": (150, 150, 160, 255),
        "colours": {
            "face_a": ((44, 44, 52, 255), (124, 178, 232, 255)), "face_b": ((44, 44, 52, 255), (255, 102, 102, 255)),
            "face_x": ((44, 44, 52, 255), (255, 105, 248, 255)), "face_y": ((44, 44, 52, 255), (64, 226, 160, 255)),
            "other": ((44, 44, 52, 255), WHITE),
        },
        "pixel_colours": {
            "face_a": ((60, 60, 60, 255), (60, 188, 252, 255)), "face_b": ((60, 60, 60, 255), (248, 56, 0, 255)),
            "face_x": ((60, 60, 60, 255), (248, 120, 248, 255)), "face_y": ((60, 60, 60, 255), (88, 216, 84, 255)),
            "other": ((60, 60, 60, 255), WHITE),
        },
        "cells": standard_cells({"a": icon("cross"), "b": icon("circle"), "x": icon("square"),
                                 "y": icon("triangle")},
                                ("L", "R"), ("L3", "R3"), ("L1", "R1", "L2", "R2"), label("SH"), label("OP"))
        + [(0, 6, 2, "other", icon("touchpad")), (2, 6, 1, "other", label("PS")),
           (0, 7, 2, "other", label("SHARE")), (2, 7, 2, "other", label("OPTIONS"))],
        # The double cells' words are too wide for 8 texels a cell.
        "pixel_labels": {(0, 7): label("SH"), (2, 7): label("OPT")},
    },
    "gen": {
        "round": False,
        "rim": (40, 40, 40, 255),
        "colours": {
            "face_a": ((110, 110, 110, 255), WHITE), "face_b": ((110, 110, 110, 255), WHITE),
            "face_x": ((110, 110, 110, 255), WHITE), "face_y": ((110, 110, 110, 255), WHITE),
            "other": ((110, 110, 110, 255), WHITE),
        },
        "pixel_colours": {
            "face_a": ((124, 124, 124, 255), WHITE), "face_b": ((124, 124, 124, 255), WHITE),
            "face_x": ((124, 124, 124, 255), WHITE), "face_y": ((124, 124, 124, 255), WHITE),
            "other": ((124, 124, 124, 255), WHITE),
        },
        "cells": standard_cells({"a": diamond("south"), "b": diamond("east"), "x": diamond("west"),
                                 "y": diamond("north")},
                                ("L", "R"), ("LS", "RS"), ("L1", "R1", "L2", "R2"), icon("back"), icon("start")),
    },
}

# What an unlit dot of the diamond is drawn in: the button's colour, darker.
DIM = 0.45


def picture_rows(picture):
    """The picture as rows of "1" and ".", the symbols one column apart; for
    a diamond, rows of "1" (lit), "d" (unlit) and "."."""
    kind = picture[0][0]
    if kind == "diamond":
        rows = [["."] * 6 for _ in range(6)]
        for place, (x, y) in DIAMOND_DOTS.items():
            mark = "1" if place == picture[0][1] else "d"
            for dy in range(2):
                for dx in range(2):
                    rows[y + dy][x + dx] = mark
        return ["".join(r) for r in rows]
    symbols = [SYMBOLS[name] for _, name in picture]
    height = max(len(s) for s in symbols)
    rows = []
    for y in range(height):
        parts = []
        for s in symbols:
            top = (height - len(s)) // 2
            row = s[y - top] if 0 <= y - top < len(s) else "." * len(s[0])
            parts.append(row)
        rows.append(".".join(parts))
    return rows


def dimmed(colour):
    r, g, b, a = colour
    return (int(r * DIM), int(g * DIM), int(b * DIM), a)
