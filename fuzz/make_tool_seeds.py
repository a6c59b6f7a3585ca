#!/usr/bin/env python3
"""Writes the seed corpora of the content tools' source fuzz targets
(fuzz/corpus/<name>/ for sheet_source, swatch_source, map_source and
nespal_source): small sources in their text forms made here, and the
demo campaign's own sources (content/ostrel/) where they are small."""
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(os.path.dirname(HERE), "content", "ostrel")


def write(target, name, text):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "w", newline="") as f:
        f.write(text)


def copy(target, name):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    shutil.copyfile(os.path.join(CONTENT, name), os.path.join(folder, name))


SHEET = """<Sheet>
  <Key Char="." Index="0x0F" Colour="000000"/>
  <Key Char="a" Index="0"/>
  <Key Char="b" Index="16"/>
  <Key Char="c" Index="200" Colour="#123456"/>
  <Row Pixels="..ab."/>
  <Row Pixels="c...c"/>
</Sheet>
"""

SWATCH = """<Swatch Sheet="Test.sheet.xml">
    <Type Char="." Name="None"/>
    <Type Char="#" Name="Solid"/>
    <Type Char="=" Name="Ledge"/>
    <Type Char="c" Name="Crumbling"/>
    <Row Types="..#="/>
    <Row Types="c#.."/>
    <Animation Name="Lava" Period="0.5" RandomPhase="true">
        <Frame Column="0" Row="1"/><Frame Column="1" Row="1"/>
    </Animation>
    <CustomTile Name="Gate"><Properties><VKill/></Properties>
        <State Name="Shut" Column="2" Row="0"/><State Name="Open" Column="3" Row="0"/>
    </CustomTile>
</Swatch>
"""


def room(x, y, rows, entities="", edges=""):
    lines = ['    <Room X="%d" Y="%d">' % (x, y)]
    if entities:
        lines.append("        " + entities)
    if edges:
        lines.append("        " + edges)
    lines.append('        <Layer Index="1">')
    for r in range(26):
        row = rows[r] if r < len(rows) else ""
        lines.append('            <Row Tiles="%s"/>' % (row + "." * (32 - len(row)))[:32])
    lines.append("        </Layer>")
    lines.append("    </Room>")
    return "\n".join(lines)


def map_source(rooms, extra=""):
    legend = """    <Swatch Name="Test" Source="Test.swatch.xml"/>
    <Tile Char="." Empty/>
    <Tile Char="#" Swatch="Test" Column="2" Row="0"/>
    <Tile Char="=" Swatch="Test" Column="3" Row="0" Subpalette="4"/>
    <Tile Char="~" Swatch="Test" Animation="Lava"/>
    <Tile Char="g" Swatch="Test" Custom="Gate"/>"""
    return "<Map>\n" + legend + "\n" + "\n".join(rooms) + ("\n    " + extra if extra else "") + "\n</Map>\n"


def main():
    write("sheet_source", "small.sheet.xml", SHEET)
    write("sheet_source", "no-final-break.sheet.xml", SHEET.rstrip("\n"))
    copy("sheet_source", "Ostrel_Pickups.sheet.xml")

    write("swatch_source", "small.swatch.xml", SWATCH)
    write("swatch_source", "comment.swatch.xml",
          "<!-- a sheet of 4 x 1 cells -->\n<Swatch Sheet=\"s.sheet.xml\">\n"
          "<Type Char=\".\" Name=\"None\"/><Row Types=\"....\"/></Swatch>")
    copy("swatch_source", "Ostrel_Tiles.swatch.xml")

    floor = ["", "", "..........==....", "~~~", "", "gg"] + ["#" * 32] * 2
    one = map_source([room(0, 0, floor, '<Entity Id="0x10"/><Entity Id="4294967295"/>',
                           '<Edge Side="Left" Kind="9" TargetMap="Cave" TargetRoomX="-1" TargetRoomY="2" '
                           'TargetEntry="CaveDoor" Door="true"/>')])
    write("map_source", "one-room.map.xml", one + "%%\n" + SWATCH)
    two = map_source([room(-1, 0, floor), room(2147483647, -2147483648, ["#"])],
                     '<Area X="-1" Y="0" Width="3" Height="2" BackColour="#102030"><BGMusic Name="theme.zms"/></Area>'
                     '<Remap Selector="2" Subpalette="5"/>')
    write("map_source", "two-rooms-area.map.xml", two + "%%\n" + SWATCH)
    write("map_source", "no-swatch.map.xml", "<Map>\n    <Tile Char=\".\" Empty/>\n" + room(0, 0, []) + "\n</Map>")

    copy("nespal_source", "nes_palette_w_trans.nespal.txt")
    write("nespal_source", "hand-written.nespal.txt", "# by hand\r\nTint   4.9   # a comment\r\n\r\nQScalar 0.5")
    write("nespal_source", "typo.nespal.txt", "Tint 5.18\nIScaler 1.75\n")


if __name__ == "__main__":
    main()
