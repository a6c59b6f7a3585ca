#!/usr/bin/env python3
"""Writes the seed corpus of the movement fuzz target (fuzz/corpus/movement/):
entity definitions in the data-node text form, converted to .zdd by the
zpack tool.

    fuzz/make_movement_seeds.py <path of zpack>
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

SEEDS = {
    "slider.zdd": """<E><Spatial><Velocity><Vector X="120" Y="200"/></Velocity>
        <Acceleration><Vector Y="400"/></Acceleration></Spatial>
        <Physics/><Pusher CanPush="true"/><Basing Role="child"/>
        <Collision Sweep="ff"><Primitive Name="Body" Type="Box" Default="true" Response="slide">
            <Extents><Vector X="3.5" Y="7"/></Extents><Offset><Vector Y="-7"/></Offset></Primitive></Collision></E>""",
    "bouncer.zdd": """<E><Spatial><Position><Vector X="-30" Y="-10"/></Position>
        <Velocity><Vector X="400" Y="-300"/></Velocity></Spatial>
        <Data><Datum Name="Hits" Type="Int" Value="0"/></Data>
        <Collision Blocker="True"><Primitive Name="Ball" Type="Box" Default="true" Response="bounce"
            Filter="3"><Extents><Vector X="1" Y="1"/></Extents></Primitive>
            <Event Name="OnTouch"><Action Text="add Self Hits 1"/><Action Text="collision Self enable"/></Event>
            <Event Name="OnTouchedOther"><Action Text="zeromovement" Defer="true"/></Event></Collision></E>""",
    "held.zdd": """<E><Spatial/><Basing Role="child" HardAttach="true"/><Attachment RelZ="-1" Transmit="yes"/>
        <Facing Facing="Left"/><Sprite/><Renderable/>
        <Collision><Primitive Name="Blade" Type="Box" Default="true" Response="penetrate">
            <Extents><Vector X="6" Y="1"/></Extents><Offset><Vector X="8"/></Offset></Primitive></Collision></E>""",
    "shapes.zdd": """<E><Spatial><Scale><Vector X="2"/></Scale><Rotation Angle="0.5"><Axis Z="1"/></Rotation></Spatial>
        <Coll Blocker="true" ShallowLedge="True">
            <Primitive Name="Small" Type="Box" Default="true"><Extents><Vector X="1" Y="1" Z="0"/></Extents></Primitive>
            <Primitive Name="Tall" Type="Box" Response="stop"><Extents><Vector X="1" Y="12"/></Extents>
                <Offset><Vector Y="-11"/></Offset></Primitive>
            <Primitive Name="Small" Response="redirect" Default="false"/>
            <Primitive Name="" Type="Sphere"/></Coll>
        <Allegiance Name="Enemy"/><Pusher CanBePushed="TRUE"/></E>""",
    "saved.zdd": """<E><Space><EZNode Game_Curr.Position="5 -3 0" Game_Curr.Velocity="nan 1 2"
        Game_Curr.Scale="1e30 0 -1"/></Space><Facing Facing="up"/><Base Role="either" Impart="2"/>
        <Collide><Primitive Name="Body" Type="Box"><Extents><Vector X="-2" Y="2"/></Extents></Primitive></Collide></E>""",
    "empty.zdd": """<E/>""",
    "reenable.zdd": """<E><Spatial/><Data><Datum Name="Hits" Type="Int" Value="0"/></Data>
        <Collision Blocker="True"><Primitive Name="Ball" Type="Box" Default="true" Response="bounce" Filter="3">
            <Extents><Vector X="9" Y="1"/></Extents></Primitive>
            <Event Name="OnTouch"><Action Text="add Self Hits 1"/><Action Text="collision Self enable"/></Event>
            </Collision></E>""",
    "walker.zdd": """<E><Spatial><Position><Vector Y="-30"/></Position></Spatial>
        <Physics><Constants FootSpeed="48" JumpTime="0.4" ShortJumpScalar="0.5" EffectsThreshold="0.9"
            GroundFriction="16" MovingJumpScalar="1.5"><Jump Height="40"/><Jump Height="12"/></Constants>
            <Inertia MinFriction="2" MaxFriction="32" NumTaps="5"/>
            <Event Name="OnLand"><Action Text="add Self Landings 1"/></Event>
            <Event Name="OnHitWall"><Action Text="suppressphysics no"/></Event></Physics>
        <Data><Datum Name="Landings" Type="Int" Value="0"/><Datum Name="GroundControlBonus" Type="Float" Value="1"/>
            <Datum Name="JumpHeightBonus" Type="Int" Value="4"/></Data>
        <Basing Role="child"/><Health/>
        <Collision><Primitive Name="Body" Type="Box" Default="true"><Extents><Vector X="4" Y="8"/></Extents>
            </Primitive></Collision></E>""",
    "airjumper.zdd": """<E><Spatial><Position><Vector X="30" Y="10"/></Position></Spatial>
        <Jump SuppressPhysics="false"><Constants FootSpeed="80" JumpTime="0.3" AirFriction="0" GroundFriction="-1">
            <ClearJumps/><Jump Height="24"/><Jump/><Jump Height="12"/></Constants>
            <Inertia MinFriction="4" MaxFriction="64" NumTaps="64"/></Jump>
        <Collision><Primitive Name="Body" Type="Box" Default="true" Response="redirect">
            <Extents><Vector X="3" Y="6"/></Extents></Primitive></Collision></E>""",
    "bounceball.zdd": """<E><Spatial><Velocity><Vector X="200" Y="50"/></Velocity></Spatial>
        <Gravity><Constants JumpTime="0.5"><Jump Height="48"/></Constants>
            <Inertia MinFriction="2" MaxFriction="32" NumTaps="65"/>
            <Bounce Remaining="-1" Dampening="0.5" Threshold="10"/></Gravity>
        <Collision><Primitive Name="Body" Type="Box" Default="true" Response="bounce">
            <Extents><Vector X="2" Y="2"/></Extents></Primitive></Collision></E>""",
    "animated.zdd": """<E><Spatial><Velocity><Vector X="30" Y="-40"/></Velocity></Spatial><Renderable/>
        <Sprite Name="Hero" Sheet="hero.bmp" Subpalette="Red"/><Facing Facing="left"/><Camera/><Physics/>
        <Collision><Primitive Name="Body" Type="Box" Default="true"><Extents><Vector X="4" Y="8"/></Extents></Primitive>
            <Primitive Name="Low" Type="Box"><Extents><Vector X="4" Y="4"/></Extents></Primitive></Collision>
        <Data><Datum Name="Steps" Type="Int" Value="0"/></Data>
        <Anim><AttachTemp Name="Spark" AutoSpawn="Spark" HardAttach="true"/>
            <Sequence Name="Walk" Duration="0.4" Loop="True" StartPlaying="True" TrumpStop="yes" Scrub="16" ScrubX="1">
                <Frame X="0" W="16" H="16" SpSclX="15" SpSclY="16"><OnBegin><Action Text="add Self Steps 1"/></OnBegin>
                    <AttachInst Template="Spark" Play="Glow"><Location><Vector X="2"/></Location></AttachInst></Frame>
                <Frame X="16" W="16" H="16" SpSclX="16" SpSclY="16" DurWeight="2"/>
                <OnEnd><Action Text="anim Self play Jump"/></OnEnd></Sequence>
            <Sequence Name="Jump" Priority="2" Jump="true" Primitive="Low">
                <Frame X="32" W="16" H="16"><OnBegin><Action Text="anim Self play Jump"/>
                    <Action Text="anim Self stop Walk"/></OnBegin></Frame>
                <Frame X="48" W="16" H="16"/><OnEnd><Action Text="anim Self stop Jump"/></OnEnd></Sequence>
            <Sequence Name="Once" Priority="1" Duration="1e-30"><Frame W="1" H="1"/></Sequence></Anim></E>""",
    "anim_saved.zdd": """<E><Sprite/><Anim><Sequence Name="A"/><Sequence Name="B"/>
        <EZNode Sequences[0].bPlaying="false" Sequences[1].bPlaying="true" Sequences[1].Rate="inf"
            Sequences[1].Position="-1e38" Sequences[1].LastStep="nan" Sequences[5].CachedFrameNum="3"/></Anim></E>""",
    "gameplay.zdd": """<E><Spatial/><Renderable/><Delete/><Respawn/><Facing Facing="right"/><Shadow/><Melee/>
        <Data><Datum Name="Rings" Type="Int" Value="0"/></Data>
        <Timer><Timer Name="Ring" Duration="0.05" Looping="true" Active="true"><OnElapsed>
                <Action Text="add Self Rings 1"/><Action Text="timer Self restart Once"/>
                <Query Text="Rings gt 3"><True><Action Text="respawn Self"/></True></Query></OnElapsed></Timer>
            <Timer Name="Once" Duration="0.02"><OnElapsed><Action Text="pickup"/><Action Text="rest"/></OnElapsed></Timer>
            <Timer Name="Nameless" Duration="1"/><Timer/></Timer>
        <Lifetime Lifetime="0.1"/><Frob Offset="-6"><Event Name="OnFrobbed"><Action Text="delete Self"/></Event></Frob>
        <Pickup/><Basing Role="child"/><Check/><Collect Role="COLLECTABLE"><Event Name="OnCollected">
            <Action Text="respawn Self"/><Action Text="trycollect"/></Event></Collect>
        <Name Name="Fuzzy"/><Mana Max="2" Default="9"/><Inventory/><Audio/><SPI/><Shield/><Walk/><Popup/><Light/>
        <Collision><Primitive Name="FrobSweep" Type="Box" Default="true"><Extents><Vector X="4" Y="8"/></Extents>
            </Primitive></Collision></E>""",
    "timers_saved.zdd": """<E><Timer><Timer Name="A" Duration="1e-38" Looping="true" Active="true" Remaining="nan"/>
            <Timer Name="B" Duration="inf" Active="true" Remaining="-inf"/><Timer Name="C" Duration="nan"/>
            <Timer Name="A" Duration="-1e38"/></Timer>
        <Lifetime Lifetime="-1"><EZNode LifetimeRemaining="nan" FlickerStagger="1e30"/></Lifetime><Delete/></E>""",
    "fighter.zdd": """<E><Spatial/><Sprite/><Renderable/><Allegiance Name="Enemy"/><Facing Facing="left"/><Physics/>
        <Collision><Primitive Name="Body" Type="Box" Default="true"><Extents><Vector X="4" Y="8"/></Extents>
            </Primitive></Collision><Delete/><Data><Datum Name="Mana" Type="Int" Value="3"/></Data>
        <Health Max="5" Default="4" HurtAnim="Ouch" StunTime="0.1" DyingTime="0.2" InvTime="0.05" Freeze="yes">
            <Event Name="OnDamaged"><Action Text="heal Self 1"/></Event>
            <Event Name="OnDepleted"><Action Text="damage Self 3"/></Event>
            <Event Name="OnDied"><Action Text="delete Self"/></Event></Health>
        <AI><BehaviorSet><Behavior Weight="1"><Action Text="ai Self walk 0 1"/><Wait Time="0.1"/>
            <Action Text="ai Self turn"/><BehaviorSet><Behavior Weight="2"><Action Text="ai Self jump 0 2"/></Behavior>
            </BehaviorSet></Behavior><Behavior Weight="0"/><Behavior Weight="-3"><Wait Time="-1"/></Behavior>
            </BehaviorSet></AI><AIController/><Handler/>
        <Anim><AttachTemp Name="Puff" AutoSpawn="Puff"/><AttachTemp Name="Blade" AutoSpawn="Blade" HardAttach="1"/>
            <Sequence Name="Ouch" Duration="0.1" Loop="True" StartPlaying="True"><Frame W="1" H="1">
            <AttachInst Template="Puff" Play="Go"><Location><Vector X="6"/></Location></AttachInst>
            <AttachInst Template="Blade"/></Frame><Frame W="1" H="1"/></Sequence></Anim></E>""",
    "hostile_state.zdd": """<E><Sprite/><Health WeakPoint="true" Boss="true"><EZNode Health="2147483647"
            MaxHealth="-2147483648" RemInvTime="nan" RemStunTime="1e38" iMyHurtState="2" Killer="00000001"/></Health>
        <AI><BehaviorSet><Behavior Weight="3e38"/><Behavior Weight="3e38"/></BehaviorSet>
            <EZNode ActiveSet.MyBehaviorIndex="1" ActiveSet.MyBehaviorTagIndex="-2147483648"
            ActiveSet.WaitTime="-0" MoveAttempt="nan inf 1" bJumpAttempt="true"/></AI>
        <Spawn Template="FuzzInstance" Autonomous="yes" MaxSpawn="2147483647" FirstSpawn="-1" NextSpawn="nan"
            InheritLocation="true"><Trap Name="Puff"/><Trap/>
            <EZNode NumSpawnedHandles="2147483647" SpawnedHandles[0]="00000002" SpawnedHandles[1]="zz"/></Spawn>
        <Attachment/><Basing/><PlayerController/></E>""",
    "hurt_state.zdd": """<E><Sprite/><Health Max="3"><EZNode iMyHurtState="1" RemStunTime="0.5" Health="0"/></Health>
        <Spawn MaxSpawn="1"><EZNode NumSpawnedHandles="3" SpawnedHandles[0]="ffffffff" SpawnedHandles[2]="1"/>
        </Spawn><Delete/></E>""",
}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    zpack = sys.argv[1]
    out = os.path.join(HERE, "corpus", "movement")
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        for name, text in SEEDS.items():
            source = os.path.join(work, name + ".xml")
            with open(source, "w") as f:
                f.write(text)
            subprocess.run([zpack, "to-zdd", source, os.path.join(out, name)], check=True)


if __name__ == "__main__":
    main()
