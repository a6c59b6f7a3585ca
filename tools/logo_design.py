"""The Palovex maker logo and title lettering, shared by the content tools.

The letters are drawn on a 5 x 7 grid; LOGO_TEXT laid out with one empty
column between letters gives the logo's pixel grid, which make_logo.py both
extrudes into the logo mesh and paints into the logo image, so that the two
line up when the intro crossfades from one to the other."""

FONT = {
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
}

LOGO_TEXT = "PALOVEX"
GLYPH_W = 5
GLYPH_H = 7


def text_grid(text):
    """Rows (top first) of 0/1 cells for the text, one empty column between
    letters."""
    rows = []
    for y in range(GLYPH_H):
        row = []
        for i, ch in enumerate(text):
            if i:
                row.append(0)
            row.extend(int(c) for c in FONT[ch][y])
        rows.append(row)
    return rows


def logo_grid():
    """The logo: the lettering, an empty row, then a bar as wide as the
    lettering under it."""
    rows = text_grid(LOGO_TEXT)
    width = len(rows[0])
    rows.append([0] * width)
    rows.append([1] * width)
    return rows
