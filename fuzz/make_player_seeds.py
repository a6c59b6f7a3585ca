#!/usr/bin/env python3
"""Writes the seed corpus of the player fuzz target (fuzz/corpus/player/):
the demo's stick figure (content/ostrel/QJ_Stickman.zdd.xml) and a few
player definitions in the data-node text form, converted to .zdd by the
zpack tool.

    fuzz/make_player_seeds.py <path of zpack>
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
STICKMAN = os.path.join(HERE, "..", "content", "ostrel", "QJ_Stickman.zdd.xml")

SEEDS = {
    "climber.zdd": """<E><Class Name="Player"/><Spatial/>
        <Physics><Constants FootSpeed="48" JumpTime="0.3" AirFriction="0" MovementThreshold="0.5">
            <Jump Height="30"/><Jump Height="12"/></Constants></Physics>
        <Collision><Primitive Name="Body" Type="Box" Default="true"><Extents><Vector X="3" Y="8"/></Extents>
            </Primitive></Collision>
        <Anim><Sequence Name="Climb" Duration="0.5" Loop="True"/><Sequence Name="Jump" Duration="0.5"/>
            <Sequence Name="Land" Duration="0.1"/><Sequence Name="Walk" Duration="0.4" Loop="True"/></Anim>
        <Climb/><Crouch/><Door/><Frob/><Facing Facing="Left"/><Camera/><PlayerController/>
        <Cam2D><Extent><Vector X="8" Y="400"/></Extent></Cam2D><Popup/></E>""",
    "talker.zdd": """<E><Spatial/><DialogConsumer/><DialogProvider Name="Me">
            <Option Text="A"/><Option Text="B"/><Dialog Text="Hi" NoClose="true"/></DialogProvider>
        <Health/><Basing Role="child"/><Start Priority="3"/><Data><Datum Name="Bombs" Type="Int" Value="2"/></Data></E>""",
    "bare.zdd": """<E><Spatial><Velocity><Vector X="40" Y="-90"/></Velocity></Spatial><Climb/><Door/></E>""",
}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    zpack = sys.argv[1]
    out = os.path.join(HERE, "corpus", "player")
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        for name, text in SEEDS.items():
            source = os.path.join(work, name + ".xml")
            with open(source, "w") as f:
                f.write(text)
            subprocess.run([zpack, "to-zdd", source, os.path.join(out, name)], check=True)
    subprocess.run([zpack, "to-zdd", STICKMAN, os.path.join(out, "stickman.zdd")], check=True)


if __name__ == "__main__":
    main()
