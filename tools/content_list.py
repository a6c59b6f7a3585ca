#!/usr/bin/env python3
"""Lists every content source of the game and the tool that makes each game
file from it, as the build does (tools/CMakeLists.txt picks the tool by the
source's name; tools/zpack/CMakeLists.txt packs content/engine as it is,
with the files that tools draw beside it), and keeps that list in
docs/content.md between its two marker lines.

  tools/content_list.py            print the list
  tools/content_list.py --write    write it into docs/content.md
  tools/content_list.py --check [build folder]
                                   fail, naming the differences, when
                                   docs/content.md lists other files; with
                                   a build folder also when a packed file
                                   (content/*-pack) is named by no row
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DOC = os.path.join(ROOT, "docs", "content.md")
BEGIN = "<!-- content list: made by tools/content_list.py -->"
END = "<!-- end of the content list -->"

# The converters of the game's package, by the source's name ending (the
# order of tools/CMakeLists.txt): (pattern, made files, command).
CONVERTERS = [
    (r"(.+)\.sheet\.xml$", ["{0}.bmp"], "zsheet"),
    (r"(.+)\.subpal\.xml$", ["{0}.zdd", "{0}.bmp"], "zsheet subpalettes, zpack to-zdd"),
    (r"(.+)\.swatch\.xml$", ["{0}.col", "{0}.ani", "{0}.cus"], "zmap swatch"),
    (r"(.+)\.map\.xml$", ["{0}.map"], "zmap map"),
    (r"(.+)\.sound\.txt$", ["{0}.wav"], "tools/make_sound.py"),
    (r"(.+)\.nespal\.txt$", ["{0}.pal"], "znespal"),
    (r"(.+)\.tune\.txt$", ["{0}.zms"], "tools/make_tune.py"),
    (r"(.+)\.glyphs\.xml$", ["{0}.dds"], "tools/make_glyphs.py"),
    (r"(.+)\.font\.txt$", ["{0}.uv", "{0}.dds"], "tools/make_pixel_font.py"),
    (r"(.+)\.palrows\.txt$", ["{0}.bmp"], "tools/make_palette_rows.py"),
    (r"(.+\.(zdd|odd))\.xml$", ["{0}"], "zpack to-zdd"),
]

# Files of content/engine that a tool draws into that folder (run by hand
# when the drawing changes; the build packs them as they are).
ENGINE_DRAWN = {
    "Font_Tahoma_8_256.uv": "tools/make_engine_content.py (fontgen)",
    "Font_Tahoma_8_256.dds": "tools/make_engine_content.py (fontgen)",
    "uiglyphs.dds": "tools/make_engine_content.py",
    "mod_white.dds": "tools/make_engine_content.py",
    "menu_quad.dds": "tools/make_engine_content.py",
    "menu_underlay.dds": "tools/make_menu_underlay.py",
}

# Game files that the build draws from the tools alone (no source file of
# their own): (package, made files, tool and what it reads).
DRAWN_AT_BUILD = [
    ("Engine.zpk", "vtl.m3d, vtl.dds, vtl_grid.dds, vtl_grid_mask.dds", "tools/make_logo.py"),
    ("Engine.zpk", "default_title.dds, default_calibration.dds", "tools/make_menu_art.py"),
    ("Engine.zpk", "vtl3.wav", "tools/make_stinger.py"),
    ("Engine.zpk", "dialog_backdrop.dds", "tools/make_popup_backdrop.py"),
    ("Engine.zpk", "xbox_dxt5.dds, ps_dxt5.dds, gen_dxt5.dds", "tools/make_engine_pads.py"),
    ("Engine.zpk", "Version.ini", "CMake (the project's version)"),
    ("Ostrel.zpk", "ost_underlay.dds", "tools/make_ost_underlay.py"),
    ("Ostrel.zpk", "ost_font_overlay.dds", "tools/make_font_overlay.py"),
    ("Ostrel.zpk", "xbox_pixel.dds, ps_pixel.dds, gen_pixel.dds", "tools/make_pixel_pads.py"),
    ("Ostrel.zpk", "ntschack.bmp", "tools/make_ntschack.py"),
    ("Ostrel.zpk", "Screen.m3d, Monitor2.m3d, scanlines_tall_crt_wide.dds, filmgrain.dds",
     "tools/make_television.py"),
    ("Ostrel.zpk", "crtref.bmp, crttuner_back.bmp, crttuner_ball.bmp, blank.bmp, thumb_mask.dds, "
     "thumb_interp.dds, thumb_opac.dds", "tools/make_display_art.py"),
    ("Ostrel.zpk", "title_text.dds, calibration.dds", "tools/make_menu_art.py"),
]


def sources(folder):
    base = os.path.join(ROOT, "content", folder)
    found = []
    for top, dirs, files in os.walk(base):
        dirs.sort()
        for name in sorted(files):
            if not name.startswith("."):
                found.append(os.path.relpath(os.path.join(top, name), base))
    return found


def game_row(name):
    for pattern, made, tool in CONVERTERS:
        m = re.match(pattern, name)
        if m:
            return ", ".join(f.format(m.group(1)) for f in made), tool
    return name, "packed as it is"


def rows():
    out = []
    for name in sources("ostrel"):
        made, tool = game_row(name)
        out.append(("content/ostrel/" + name, made, tool))
    for name in sources("engine"):
        tool = ENGINE_DRAWN.get(name, "packed as it is")
        # content/engine is packed as it is, sub-folders included (the
        # languages' string files keep their folder prefix).
        out.append(("content/engine/" + name, name, tool))
    for name in sources("effects"):
        if name == "Ostrel_FXAA.fx":
            out.append(("content/effects/" + name,
                        "Ostrel_FXAA_None.fxo, _Low, _Medium, _High, _Ultra (Ostrel.zpk)",
                        "tools/make_fxaa_effects.py"))
        else:
            out.append(("content/effects/" + name, "(not packed)", "none"))
    return out


def table():
    lines = [BEGIN, "", "| source | game file(s) | made by |", "|---|---|---|"]
    for source, made, tool in rows():
        lines.append("| `%s` | %s | %s |" % (source, made, tool))
    lines += ["", "Drawn by a tool at build time, with no source file of their own:", "",
              "| package | game file(s) | made by |", "|---|---|---|"]
    for package, made, tool in DRAWN_AT_BUILD:
        lines.append("| %s | %s | %s |" % (package, made, tool))
    lines += ["", END]
    return "\n".join(lines) + "\n"


def packed_but_unlisted(build):
    """The files of the build's pack folders that no row names as made."""
    named = set()
    for _, made, _ in rows():
        named.update(n.strip() for n in made.split(","))
    for _, made, _ in DRAWN_AT_BUILD:
        named.update(n.strip() for n in made.split(","))
    named.update("Ostrel_FXAA_%s.fxo" % level for level in ("None", "Low", "Medium", "High", "Ultra"))
    missing = []
    for folder in ("ostrel-pack", "engine-pack"):
        base = os.path.join(build, "content", folder)
        for top, _, files in os.walk(base):
            for name in files:
                rel = os.path.relpath(os.path.join(top, name), base)
                if rel not in named:
                    missing.append(folder + "/" + rel)
    return sorted(missing)


def split_doc(text):
    start = text.find(BEGIN)
    end = text.find(END)
    if start < 0 or end < start:
        return None
    return text[:start], text[start:end + len(END) + 1], text[end + len(END) + 1:]


def main(argv):
    wanted = table()
    if len(argv) < 2:
        sys.stdout.write(wanted)
        return 0
    with open(DOC, encoding="utf-8") as f:
        text = f.read()
    parts = split_doc(text)
    if argv[1] == "--write":
        if parts is None:
            text = text.rstrip("\n") + "\n\n" + wanted
        else:
            text = parts[0] + wanted + parts[2]
        with open(DOC + ".tmp", "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(DOC + ".tmp", DOC)
        return 0
    if argv[1] == "--check":
        have = parts[1] if parts else ""
        unnamed = packed_but_unlisted(argv[2]) if len(argv) > 2 else []
        for name in unnamed:
            print("packed, but made by no row of the list: " + name)
        if have == wanted and not unnamed:
            return 0
        old = set(have.splitlines())
        new = set(wanted.splitlines())
        for line in sorted(new - old):
            print("docs/content.md lacks: " + line)
        for line in sorted(old - new):
            print("docs/content.md lists what is gone: " + line)
        print("Run python3 tools/content_list.py --write to bring the list up to date.")
        return 1
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
