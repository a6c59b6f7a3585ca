#!/usr/bin/env python3
"""Writes the seed corpus of the campaign fuzz target (fuzz/corpus/campaign/):
the demo campaign's definition and kernel as the build converts them
(build/content/ostrel/, or the folder given), and a saved form of the
world's entity records made from its text with the build's zpack."""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

RECORDS = """<DynEntRec>
    <Campaign Name="Ostrel.odd">
        <Map Name="Ostrel_Start">
            <Room X="-1" Y="0"><DynEnt DefFile="Coin.zdd" GUID="c0000001"/></Room>
            <Room X="3" Y="2"><DynEnt DefFile="Coin.zdd" GUID="c0000002"/></Room>
        </Map>
    </Campaign>
</DynEntRec>
"""


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "content", "ostrel")
    out = os.path.join(HERE, "corpus", "campaign")
    os.makedirs(out, exist_ok=True)
    for name in ("Ostrel.odd", "Ostrel_Kernel.zdd"):
        shutil.copyfile(os.path.join(content, name), os.path.join(out, name))
    zpack = os.path.join(ROOT, "build", "bin", "zpack")
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "records.zdd.xml")
        with open(source, "w") as f:
            f.write(RECORDS)
        subprocess.check_call([zpack, "to-zdd", source, os.path.join(out, "records.zdd")])


if __name__ == "__main__":
    main()
