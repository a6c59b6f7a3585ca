// The animation component: its definition, saved state, frame picks, the
// update's messages, trump stops, scrubbing, jump frames, riders and the
// collision primitive, and the faults mended on the way (stable order,
// empty sheets, tiny durations, re-entered frames, frame 0 entered once at
// a start, a start sequence shown again after its end).
#include <cmath>

#include "components/ComponentWorld.h"
#include "core/ZRandom.h"
#include "core/ZWorldUp.h"
#include "entity/ZScriptLogic.h"
#include "input/ZInputReplay.h"
#include "physics/ZPhysicsComponents.h"

namespace
{
// Builds count 16x16 frames laid side by side on the sheet, so Frames(4) gives X 0, 16, 32 and 48.
// The extra text goes inside each tag as further attributes, such as a DurWeight. A caller that
// needs messages on one frame writes that frame out by hand, because these tags are closed at
// once.
std::string Frames(int count, const char* extra = "")
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += std::string("<Frame X=\"") + std::to_string(16 * i) + "\" W=\"16\" H=\"16\" SpSclX=\"16\" SpSclY=\"16\" " +
               extra + "/>";
    return out;
}

ZAnimComponent* Anim(ZEntity* e) { return e->GetComponent<ZAnimComponent>(); }
// Returns the first sequence whose hashed name matches, or null. Most tests use the result without
// checking it, so a name misspelt here or in the definition crashes the test instead of failing an
// expectation.
ZAnimSequence* Seq(ZEntity* e, const char* name)
{
    for (ZAnimSequence* s : Anim(e)->GetSequences())
        if (s->name == ZHashedString(name))
            return s;
    return nullptr;
}

// Adds nothing to ComponentWorld; it is there so that TEST_F has a fixture of its own and the
// suite gets its own name.
class AnimTest : public ComponentWorld
{
};
} // namespace

TEST_F(AnimTest, DefinitionKeys)
{
    // The expected numbers follow from a sheet of 128x64: X 32 gives u = 32 / 128 = 0.25, Y 16
    // gives v = 16 / 64 = 0.25, and a 16x16 frame gives du 0.125 and dv 0.25. A positive odd quad
    // size moves the quad by half a pixel: size 15 with offset 2 gives 2.5, and size 1 with offset
    // -4 gives -3.5. Size -15 with offset 3 stays at 3.
    const struct
    {
        const char* sequence;
        const char* frame;
        // The three flags are not read alike. Loop and StartPlaying take "true" in the spellings
        // used here but not "yes" or "1", while Jump does accept "yes". Existing definitions may
        // depend on either reading.
        bool loop, startPlaying, jump;
        f32 u, v, du, dv, offsetX, offsetY;
    } cases[] = {
        {R"(Loop="true" StartPlaying="TRUE")", R"(X="32" Y="16" W="16" H="16" SpSclX="16" SpSclY="16")", true, true,
         false, 0.25f, 0.25f, 0.125f, 0.25f, 0.0f, 0.0f},
        {R"(Loop="yes" StartPlaying="1" Jump="yes")", R"(SpSclX="15" SpSclY="-15" SpOffX="2" SpOffY="3")", false,
         false, true, 0.0f, 0.0f, 0.0f, 0.0f, 2.5f, 3.0f},
        {R"(Loop="True" Jump="false")", R"(SpSclX="16" SpSclY="1" SpOffY="-4")", true, false, false, 0.0f, 0.0f,
         0.0f, 0.0f, 0.0f, -3.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sequence);
        ZEntity* e = Entity(std::string("<E>") + kSprite + "<Anim><Sequence Name=\"S\" " + c.sequence + "><Frame " +
                            c.frame + "/></Sequence></Anim></E>");
        ZAnimSequence* s = Seq(e, "S");
        // A fatal check, because the lines below read through the pointer.
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->loop, c.loop);
        EXPECT_EQ(s->startPlaying, c.startPlaying);
        EXPECT_EQ(s->jump, c.jump);
        EXPECT_EQ(s->primitive, ZHashedString("")); // no "Primitive": the default one
        // Also fatal: frames[0] is read next and must exist.
        ASSERT_EQ(s->frames.Count(), 1u);
        const ZAnimFrame* f = s->frames[0];
        EXPECT_FLOAT_EQ(f->u, c.u);
        EXPECT_FLOAT_EQ(f->v, c.v);
        EXPECT_FLOAT_EQ(f->du, c.du);
        EXPECT_FLOAT_EQ(f->dv, c.dv);
        EXPECT_FLOAT_EQ(f->quadOffsetX, c.offsetX);
        EXPECT_FLOAT_EQ(f->quadOffsetY, c.offsetY);
        EXPECT_FLOAT_EQ(f->weight, 1.0f);
    }
}

TEST_F(AnimTest, FramesNeedASpriteAndGetAnEmptyRectangleWithoutASheet)
{
    const char* frame = R"(<Anim><Sequence Name="S"><Frame X="8" Y="8" W="8" H="8" SpSclX="8"/></Sequence></Anim>)";
    ZEntity* noSprite = Entity(std::string("<E>") + frame + "</E>");
    // The sequence itself is kept; only its frame is left out when the entity has no sprite.
    EXPECT_EQ(Seq(noSprite, "S")->frames.Count(), 0u);
    // -1 is the answer for a sequence without frames, so code that indexes the frames with a pick
    // has to check for it first.
    EXPECT_EQ(Anim(noSprite)->PickFrameIndex(Seq(noSprite, "S"), false), -1);

    // A sprite without a sheet: no texture size, no division by it.
    ZEntity* noSheet = Entity(std::string("<E><Sprite Name=\"S\"/>") + frame + "</E>");
    ASSERT_EQ(Seq(noSheet, "S")->frames.Count(), 1u);
    const ZAnimFrame* f = Seq(noSheet, "S")->frames[0];
    for (f32 value : {f->u, f->v, f->du, f->dv})
        EXPECT_EQ(value, 0.0f);
    // The quad's size comes from SpSclX alone, so it survives even though the texture rectangle is
    // empty.
    EXPECT_FLOAT_EQ(f->quadScaleX, 8.0f);
}

TEST_F(AnimTest, StartSequenceAndSavedStateFindTheirSequencesAfterAReload)
{
    // Four sequences, three of priority 1: definition order is kept among
    // them, and defining draws nothing from the shared generator.
    const std::string definition = std::string("<E>") + kSprite +
                                   R"(<Anim><Sequence Name="A" Priority="1"/><Sequence Name="B" Priority="1"/>
        <Sequence Name="Low" Priority="0"/><Sequence Name="C" Priority="1"/></Anim></E>)";
    // The first number after seeding is noted and the seed set again. If defining the entity drew
    // even one number, the draw after it would be the second of the series and would differ from
    // the noted one.
    ZSeedRand(11);
    const i32 expected = ZRand();
    ZSeedRand(11);
    ZEntity* first = Entity(definition);
    EXPECT_EQ(ZRand(), expected);
    const char* order[] = {"Low", "A", "B", "C"};
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(Anim(first)->GetSequences()[i]->name, ZHashedString(order[i])) << i;
    // No "StartPlaying": the lowest priority starts.
    EXPECT_TRUE(Anim(first)->IsSequencePlaying(ZHashedString("Low")));

    // These values differ from what the definition gives, so the checks after each reload can only
    // pass if the saved state was applied.
    Seq(first, "B")->position = 0.75f;
    Seq(first, "B")->rate = 2.0f;
    Seq(first, "B")->playing = true;
    Seq(first, "Low")->playing = false;
    EZNode saved;
    Anim(first)->SerializeState(saved);

    // Each round builds a fresh entity and lays the same saved node over it. A and B share a
    // priority, so a state given to the wrong one would show as A playing or as B without its
    // position and rate.
    for (int reload = 0; reload < 3; ++reload)
    {
        ZEntity* again = Entity(definition);
        Anim(again)->Define(saved, true);
        EXPECT_FLOAT_EQ(Seq(again, "B")->position, 0.75f);
        EXPECT_FLOAT_EQ(Seq(again, "B")->rate, 2.0f);
        EXPECT_TRUE(Seq(again, "B")->playing);
        EXPECT_FALSE(Seq(again, "A")->playing);
        // Saved stopped, though the definition started it.
        EXPECT_FALSE(Seq(again, "Low")->playing);
    }

    ZEntity* two = Entity(std::string("<E>") + kSprite +
                          R"(<Anim><Sequence Name="X" Priority="3" StartPlaying="true"/>
        <Sequence Name="Y" Priority="2" StartPlaying="True"/></Anim></E>)");
    // Both sequences are marked StartPlaying, and the lower priority wins: Y with 2 over X with 3,
    // although X is defined first.
    EXPECT_EQ(Anim(two)->GetStartSequence()->name, ZHashedString("Y"));
}

TEST_F(AnimTest, FramePicksByPosition)
{
    // S, L and Z have four equal frames, a quarter of a second each where the duration is 1. W has
    // weights 1, 2 and 1, a total of 4, so its frames end at 0.25, 0.75 and 1.
    ZEntity* e = Entity(std::string("<E>") + kSprite + "<Anim><Sequence Name=\"S\" Duration=\"1\">" + Frames(4) +
                        "</Sequence><Sequence Name=\"L\" Duration=\"1\" Loop=\"true\">" + Frames(4) +
                        "</Sequence><Sequence Name=\"Z\" Loop=\"true\">" + Frames(4) +
                        "</Sequence><Sequence Name=\"W\" Duration=\"1\">" + Frames(1) +
                        Frames(1, "DurWeight=\"2\"") + Frames(1) + "</Sequence></Anim></E>");
    // A position exactly on a boundary still belongs to the earlier frame: 0.25 in S picks frame 0
    // and 0.26 picks frame 1. Without looping, positions outside the sequence are held to the
    // first or last frame. With looping they wrap: -0.3 becomes 0.7, which is frame 2, and -2.9
    // becomes 0.1, which is frame 0.
    const struct
    {
        const char* sequence;
        f32 position;
        i32 frame;
    } cases[] = {
        {"S", 0.25f, 0}, {"S", 0.26f, 1}, {"S", 1.0f, 3}, {"S", 1.5f, 3}, {"S", -0.5f, 0},
        {"L", -0.3f, 2}, {"L", -2.9f, 0}, {"Z", -0.5f, 0}, // a looping sequence of duration 0 does not wrap
        {"W", 0.2f, 0}, {"W", 0.3f, 1}, {"W", 0.74f, 1}, {"W", 0.76f, 2},
    };
    for (const auto& c : cases)
    {
        Seq(e, c.sequence)->position = c.position;
        EXPECT_EQ(Anim(e)->PickFrameIndex(Seq(e, c.sequence), false), c.frame) << c.sequence << " " << c.position;
    }

    // Interpolated picks lie between the last two steps: (fraction - 1) x
    // the last step, while there is a step length (the game's, or the
    // replay's while one plays).
    ZAnimSequence* s = Seq(e, "S");
    // With a step length the pick is made at 0.6 + (0.5 - 1) x 0.2 = 0.5, which is on the boundary
    // and so still frame 1. Without one it is made at 0.6 itself, which is frame 2.
    s->position = 0.6f;
    s->lastStep = 0.2f;
    host.interpolationFraction = 0.5f;
    const struct
    {
        f32 fixedStep;
        bool replay;
        i32 frame;
    } steps[] = {{0.0f, false, 2}, {1.0f / 60.0f, false, 1}, {0.0f, true, 1}};
    for (const auto& c : steps)
    {
        host.fixedStepLength = c.fixedStep;
        if (c.replay)
        {
            // This row leaves the game's own step length at 0, so only the replay's can turn the
            // interpolation on.
            ZInputReplay::GetInstance()->mode = ZInputRecorder::kModePlaying;
            ZInputReplay::GetInstance()->stepLength = 1.0f / 30.0f;
        }
        EXPECT_EQ(Anim(e)->PickFrameIndex(s, true), c.frame) << c.fixedStep << " " << c.replay;
        // The replay is a singleton; left in playing mode it would go on affecting the tests that
        // run after this one.
        ZInputReplay::DestroyInstance();
    }
}

TEST_F(AnimTest, WrapAndEndMessages)
{
    ZEntity* e = Entity(std::string("<E>") + Counters({"F0Begin", "F0End", "F1Begin", "SeqEnd"}) + kSprite +
                        R"(<Anim><Sequence Name="L" Duration="1" Loop="True" StartPlaying="True">)" +
                        "<Frame W=\"16\" H=\"16\">" + Adds("OnBegin", "F0Begin") + Adds("OnEnd", "F0End") +
                        "</Frame><Frame W=\"16\" H=\"16\">" + Adds("OnBegin", "F1Begin") + "</Frame>" + Frames(2) +
                        Adds("OnEnd", "SeqEnd") + "</Sequence></Anim></E>");
    ZAnimComponent* anim = Anim(e);
    ZAnimSequence* s = Seq(e, "L");
    // Set by hand to just before the end, so that a step of 0.2 reaches 1.1 and wraps once, to
    // 0.1.
    s->position = 0.9f;
    anim->Update(0.2f);
    EXPECT_NEAR(s->position, 0.1f, 1e-5f);
    EXPECT_TRUE(s->playing);
    EXPECT_EQ(Count(e, "SeqEnd"), 1);
    EXPECT_EQ(Count(e, "F0Begin"), 0); // frame 0 shows from here without its begin messages
    // From 0.1 to 0.35 crosses the boundary at 0.25: frame 0 sends its end messages although its
    // begin messages were not sent on the wrap.
    anim->Update(0.25f);
    EXPECT_EQ(Count(e, "F0End"), 1);
    EXPECT_EQ(Count(e, "F1Begin"), 1);

    // A non-looping shown sequence at its end stops, rewinds and runs its
    // end messages; the start sequence shows again at the next update.
    ZEntity* once = Entity(std::string("<E>") + Counters({"SeqEnd"}) + kSprite +
                           R"(<Anim><Sequence Name="Base" Loop="true" StartPlaying="true" Duration="1">)" + Frames(1) +
                           R"(</Sequence><Sequence Name="Once" Priority="1" Duration="0.5">)" + Frames(2) +
                           Adds("OnEnd", "SeqEnd") + "</Sequence></Anim></E>");
    // The second argument asks for a restart from the beginning. A rate of -1 does not play
    // backwards: the sequence runs forward at its own rate, so the 0.6 below passes the duration
    // of 0.5.
    Anim(once)->PlaySequence(ZHashedString("Once"), true, -1.0f);
    Anim(once)->Update(0.6f);
    EXPECT_FALSE(Seq(once, "Once")->playing);
    EXPECT_EQ(Seq(once, "Once")->position, 0.0f);
    EXPECT_EQ(Count(once, "SeqEnd"), 1);
    // Once has stopped, so the highest sequence still playing is Base.
    EXPECT_EQ(Anim(once)->GetActiveSequence()->name, ZHashedString("Base"));
}

TEST_F(AnimTest, PlayStopAndTrumpStop)
{
    ZEntity* e = Entity(std::string("<E>") + Counters({"RunBegin", "RunF0"}) + kSprite +
                        R"(<Anim><Sequence Name="Idle" Loop="True" StartPlaying="True" Duration="1">)" + Frames(2) +
                        R"(</Sequence><Sequence Name="Walk" Priority="1" TrumpStop="true" Loop="True" Duration="1">)" +
                        Frames(2) + R"(</Sequence><Sequence Name="Hold" Priority="2" Loop="True" Duration="1">)" +
                        Frames(2) + R"(</Sequence><Sequence Name="Run" Priority="5" Loop="True" Duration="1">)" +
                        "<Frame W=\"16\" H=\"16\">" + Adds("OnBegin", "RunF0") + "</Frame>" + Frames(1) +
                        Adds("OnBegin", "RunBegin") + "</Sequence></Anim></E>");
    ZAnimComponent* anim = Anim(e);
    // At rate 2 the update of 0.25 would bring Walk to 0.5, so the position of 0 checked below
    // shows a rewind and not just a sequence that never moved.
    anim->PlaySequence(ZHashedString("Walk"), false, 2.0f);
    anim->PlaySequence(ZHashedString("Hold"), false, 0.0f); // rate 0 keeps the rate
    EXPECT_FLOAT_EQ(Seq(e, "Hold")->rate, 1.0f);
    anim->Update(0.25f);
    // Walk lies under Hold: stopped and rewound by its trump stop.
    EXPECT_FALSE(Seq(e, "Walk")->playing);
    EXPECT_EQ(Seq(e, "Walk")->position, 0.0f);

    anim->PlaySequence(ZHashedString("Run"), false, -1.0f);
    EXPECT_EQ(Count(e, "RunBegin"), 1);
    EXPECT_EQ(Count(e, "RunF0"), 1); // frame 0 entered at once
    anim->PlaySequence(ZHashedString("Run"), false, -1.0f);
    // Without a restart, playing a sequence that already plays does not send its begin messages
    // again.
    EXPECT_EQ(Count(e, "RunBegin"), 1); // already playing
    // Takes Run to 0.75, into its second frame, so that the restart below has to come back to
    // frame 0.
    anim->Update(0.75f);
    // Noted here so that the next check measures only the entry caused by the restart.
    const i32 entered = Count(e, "RunF0");
    anim->PlaySequence(ZHashedString("Run"), true, -1.0f);
    EXPECT_EQ(Count(e, "RunF0"), entered + 1); // restarted at frame 0
    EXPECT_TRUE(Seq(e, "Hold")->playing); // no trump stop: kept underneath

    anim->StopSequence(ZHashedString("Run"), true);
    EXPECT_EQ(anim->GetActiveSequence()->name, ZHashedString("Hold"));
    anim->StopAllSequences(true);
    EXPECT_TRUE(Seq(e, "Idle")->playing); // marked StartPlaying
    EXPECT_FALSE(Seq(e, "Hold")->playing);
    // Cleared behind the component's back, so that nothing plays. Stopping a name that no sequence
    // has must still bring the start sequence back.
    Seq(e, "Idle")->playing = false;
    anim->StopSequence(ZHashedString("Nothing"), false);
    EXPECT_TRUE(Seq(e, "Idle")->playing); // nothing played: the start sequence again

    anim->SetSequenceRate(ZHashedString("Idle"), 0.0f);
    Seq(e, "Idle")->position = 0.5f;
    anim->Update(1.0f);
    EXPECT_FLOAT_EQ(Seq(e, "Idle")->position, 0.5f); // frozen
}

TEST_F(AnimTest, ScrubbingFollowsTheMoveAndTheFacing)
{
    // The position moves by distance over Scrub: 32 units a second for one second, divided by 16,
    // is 2. Facing left turns the sign, so walking the way one faces plays forward and backing
    // away plays in reverse. The duration of 100 keeps these positions clear of the end.
    const struct
    {
        const char* facing;
        f32 velocityX;
        f32 expected;
    } cases[] = {{"Right", 32.0f, 2.0f}, {"Left", 32.0f, -2.0f}, {"Left", -32.0f, 2.0f}};
    for (const auto& c : cases)
    {
        ZEntity* e = Entity(std::string("<E><Spatial/><Facing Facing=\"") + c.facing + "\"/>" + kSprite +
                            R"(<Anim><Sequence Name="S" Duration="100" Scrub="16" ScrubX="1" StartPlaying="true">)" +
                            Frames(2) + "</Sequence></Anim></E>");
        e->GetComponent<ZSpatialComponent>()->Current.Velocity = ZVector3(c.velocityX, 0.0f, 0.0f);
        Anim(e)->Update(1.0f);
        EXPECT_FLOAT_EQ(Seq(e, "S")->position, c.expected) << c.facing << " " << c.velocityX;
    }
    // Without a spatial component a scrubbed sequence stays.
    ZEntity* still = Entity(std::string("<E>") + kSprite +
                            R"(<Anim><Sequence Name="S" Duration="100" Scrub="16" ScrubX="1">)" + Frames(2) +
                            "</Sequence></Anim></E>");
    Anim(still)->Update(1.0f);
    EXPECT_EQ(Seq(still, "S")->position, 0.0f);
}

TEST_F(AnimTest, JumpFramesFollowTheVerticalSpeed)
{
    // WorldUp is a global shared with other tests, so it is put back at the end. The checks in
    // between are EXPECT, which carry on after a failure; an ASSERT would leave the function early
    // and skip the restore.
    const ZVector3 savedUp = WorldUp;
    WorldUp = ZVector3(0.0f, -1.0f, 0.0f);
    ZEntity* e = Entity(std::string("<E><Spatial/><Physics/>") + kSprite +
                        R"(<Anim><Sequence Name="J" Jump="true" Duration="1" StartPlaying="true">)" + Frames(3) +
                        "</Sequence></Anim></E>");
    ZAnimSequence* j = Seq(e, "J");
    // Jump sequences never advance by themselves.
    Anim(e)->Update(0.5f);
    EXPECT_EQ(j->position, 0.0f);
    // A take-off speed of 100: rising at it shows the first frame, at rest
    // the middle one, falling at it the last.
    e->GetComponent<ZPhysicsComponent>()->BaseLaunchSpeed = 100.0f;
    // Up is -Y here, so a negative vy is rising. The place in the sequence works out as (vy + 100)
    // / 200: -100 gives 0, 0 gives 0.5 and 100 gives 1, which are frames 0, 1 and 2 of three.
    // Speeds beyond the take-off speed are held to the ends.
    const struct
    {
        f32 vy;
        i32 frame;
    } cases[] = {{-100.0f, 0}, {-250.0f, 0}, {0.0f, 1}, {100.0f, 2}, {400.0f, 2}};
    for (const auto& c : cases)
    {
        // The pick reads the velocity when it is called, so no update is needed between the rows.
        e->GetComponent<ZSpatialComponent>()->Current.Velocity = ZVector3(0.0f, c.vy, 0.0f);
        EXPECT_EQ(Anim(e)->PickFrameIndex(j, false), c.frame) << c.vy;
    }
    // Without physics the sequence's own duration and position count.
    ZEntity* plain = Entity(std::string("<E><Spatial/>") + kSprite +
                            R"(<Anim><Sequence Name="J" Jump="true" Duration="1">)" + Frames(3) +
                            "</Sequence></Anim></E>");
    // Each of the three frames lasts a third of a second, so 0.9 lies in the last. The entity is
    // at rest, and a pick by speed would have given the middle frame.
    Seq(plain, "J")->position = 0.9f;
    EXPECT_EQ(Anim(plain)->PickFrameIndex(Seq(plain, "J"), false), 2);
    WorldUp = savedUp;
}

TEST_F(AnimTest, AttachedRidersFollowPlayAndStop)
{
    const std::string sequences = std::string(kSprite) +
                                  R"(<Anim><Sequence Name="Idle" StartPlaying="true" Loop="true" Duration="1">)" +
                                  Frames(1) + R"(</Sequence><Sequence Name="Run" Priority="1" Loop="true" Duration="1">)" +
                                  Frames(1) + "</Sequence></Anim>";
    ZEntity* base = Entity("<E><Spatial/><Basing Role=\"parent\"/>" + sequences + "</E>");
    // This entity and the loose one differ only in the Attachment component. Both are based on the
    // same parent, which shows that basing alone does not pass playback on.
    ZEntity* attached = Entity("<E><Spatial/><Basing Role=\"child\"/><Attachment/>" + sequences + "</E>");
    ZEntity* loose = Entity("<E><Spatial/><Basing Role=\"child\"/>" + sequences + "</E>");
    attached->GetComponent<ZBasingComponent>()->BaseOn(ZHandle::FromObject(base));
    loose->GetComponent<ZBasingComponent>()->BaseOn(ZHandle::FromObject(base));

    Anim(base)->PlaySequence(ZHashedString("Run"), false, -1.0f);
    // No update lies between: the play call itself reaches the rider before it returns, and the
    // stop calls below do the same.
    EXPECT_TRUE(Anim(attached)->IsSequencePlaying(ZHashedString("Run")));
    EXPECT_FALSE(Anim(loose)->IsSequencePlaying(ZHashedString("Run")));
    Anim(base)->StopSequence(ZHashedString("Run"), true);
    EXPECT_FALSE(Anim(attached)->IsSequencePlaying(ZHashedString("Run")));
    // Played again so that StopAllSequences is tried on a rider that is really running the
    // sequence.
    Anim(base)->PlaySequence(ZHashedString("Run"), false, -1.0f);
    Anim(base)->StopAllSequences(false);
    EXPECT_FALSE(Anim(attached)->IsSequencePlaying(ZHashedString("Run")));
    // The rider's start sequence must survive, or it would be left with nothing to show.
    EXPECT_TRUE(Anim(attached)->IsSequencePlaying(ZHashedString("Idle")));
}

TEST_F(AnimTest, TheShownSequenceSwitchesThePrimitive)
{
    ZEntity* e = Entity(std::string("<E><Spatial/><Collision>") +
                        R"(<Primitive Name="Body" Type="Box" Default="true"><Extents><Vector X="4" Y="8"/></Extents></Primitive>
        <Primitive Name="Low" Type="Box"><Extents><Vector X="4" Y="4"/></Extents></Primitive></Collision>)" +
                        kSprite + R"(<Anim><Sequence Name="Stand" StartPlaying="true" Duration="1">)" + Frames(1) +
                        R"(</Sequence><Sequence Name="Duck" Priority="1" Primitive="Low" Duration="1">)" + Frames(1) +
                        "</Sequence></Anim></E>");
    ZCollisionComponent* collision = e->GetComponent<ZCollisionComponent>();
    // The collision shape changes within the call, not at the next update, so code that reads the
    // primitive right after a play or stop sees the new one.
    Anim(e)->PlaySequence(ZHashedString("Duck"), false, -1.0f);
    EXPECT_EQ(collision->GetCurrentPrimitive(), collision->FindPrimitive(ZHashedString("Low")));
    Anim(e)->StopSequence(ZHashedString("Duck"), false);
    // Stand names no primitive, so showing it again selects the one marked Default.
    EXPECT_EQ(collision->GetCurrentPrimitive(), collision->FindPrimitive(ZHashedString("Body")));
}

TEST_F(AnimTest, TinyDurationsAndEndlessPositionsTakeOneStep)
{
    ZEntity* e = Entity(std::string("<E>") + kSprite +
                        R"(<Anim><Sequence Name="T" Duration="1e-30" Loop="true" StartPlaying="true">)" + Frames(2) +
                        "</Sequence></Anim></E>");
    ZAnimSequence* t = Seq(e, "T");
    // The step covers about 1e33 passes. Taking off one duration at a time would never end, since
    // 1000 - 1e-30 is still 1000 in a float; the position has to be wrapped in one calculation.
    Anim(e)->Update(1000.0f);
    EXPECT_GE(t->position, 0.0f);
    EXPECT_LT(t->position, 1e-30f);
    // An infinite step has no remainder to wrap to, so the position is expected to fall back to 0
    // rather than become NaN.
    Anim(e)->SetSequenceRate(ZHashedString("T"), INFINITY);
    Anim(e)->Update(1.0f);
    EXPECT_EQ(t->position, 0.0f);
    // Here the ratio of position to duration is about -1e60, too large for a float, and the pick
    // must still be a valid index.
    t->position = -1e30f;
    EXPECT_GE(Anim(e)->PickFrameIndex(t, false), 0);
}

TEST_F(AnimTest, MessagesThatPlayFromFrameZeroDoNotReenterIt)
{
    // Frame 0 of the shown sequence plays another sequence (and itself);
    // its begin messages play the sequence again. Each runs once.
    ZEntity* e = Entity(std::string("<E>") + Counters({"F0", "Begin"}) + kSprite +
                        R"(<Anim><Sequence Name="Base" StartPlaying="true" Loop="true" Duration="1">)" + Frames(1) +
                        R"(</Sequence><Sequence Name="Top" Priority="1" Loop="true" Duration="1">)" +
                        R"(<Frame W="16" H="16"><OnBegin><Action Text="add Self F0 1"/>)" +
                        R"(<Action Text="anim Self play Base"/><Action Text="anim Self stop Other"/>)" +
                        R"(<Action Text="anim Self play Top"/></OnBegin></Frame>)" + Frames(1) +
                        R"(<OnBegin><Action Text="add Self Begin 1"/><Action Text="anim Self play Top"/></OnBegin>)" +
                        "</Sequence></Anim></E>");
    // Both message lists call back into the component while this call is still running. If the
    // nested plays of Top entered frame 0 or began the sequence again, the same messages would run
    // again without end; the counts of 1 show that they do not.
    Anim(e)->PlaySequence(ZHashedString("Top"), true, -1.0f);
    EXPECT_EQ(Count(e, "F0"), 1);
    EXPECT_EQ(Count(e, "Begin"), 1);
    EXPECT_TRUE(Anim(e)->IsSequencePlaying(ZHashedString("Top")));
}

TEST_F(AnimTest, ARespawnFromAFrameEventWaitsForTheDeferredPass)
{
    Define("Gone.zdd", "<E/>");
    ZEntity* e = Entity(std::string("<E><Respawn/>") + kSprite +
                        R"(<Anim><Sequence Name="S" StartPlaying="true" Duration="1">)" +
                        R"(<Frame W="16" H="16"/><Frame W="16" H="16"><OnBegin><Action Text="respawn Self"/></OnBegin>)" +
                        "</Frame></Sequence></Anim></E>");
    // A handle, not a pointer: the component is deleted later in the test, and a handle can still
    // be asked afterwards whether its object exists.
    const ZHandle anim = ZHandle::FromObject(Anim(e));
    // Moves from frame 0 past the boundary at 0.5 into frame 1, whose begin message asks for the
    // respawn while Update is still on the stack.
    Anim(e)->Update(0.75f);
    // The running component is not deleted under itself.
    EXPECT_NE(Resolve(anim), nullptr);
    RunDeferredActions();
    EXPECT_EQ(Resolve(anim), nullptr);
    // The entity itself stays and e remains usable; its components are built anew. Component
    // pointers taken before the deferred pass must therefore not be kept.
    EXPECT_NE(Anim(e), nullptr);
}

TEST_F(AnimTest, FrameZeroIsEnteredOnceWhenASequenceStarts)
{
    // "S" has two frames of half a second; frame 0 counts its entries and
    // exits, frame 1 its entries.
    const std::string definition =
        std::string("<E>") + Counters({"F0Begin", "F0End", "F1Begin"}) + kSprite +
        R"(<Anim><Sequence Name="Base" StartPlaying="true" Loop="true" Duration="1">)" + Frames(1) +
        R"(</Sequence><Sequence Name="S" Priority="1" Duration="1"><Frame W="16" H="16">)" + Adds("OnBegin", "F0Begin") +
        Adds("OnEnd", "F0End") + R"(</Frame><Frame W="16" H="16">)" + Adds("OnBegin", "F1Begin") +
        "</Frame></Sequence></Anim></E>";
    const ZHashedString s("S");
    const struct
    {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing; the
        // component and the sequence name are passed in.
        void (*run)(ZAnimComponent*, ZHashedString);
        i32 f0Begin, f0End, f1Begin;
    } cases[] = {
        {"a step within frame 0",
         [](ZAnimComponent* a, ZHashedString n) {
             a->PlaySequence(n, true, -1.0f);
             a->Update(0.1f);
         },
         1, 0, 0},
        {"steps on into frame 1",
         [](ZAnimComponent* a, ZHashedString n) {
             a->PlaySequence(n, true, -1.0f);
             a->Update(0.1f);
             // Reaches 0.6, past the boundary at 0.5: frame 0 ends once and frame 1 begins once.
             a->Update(0.5f);
         },
         1, 1, 1},
        {"other playback calls at the start",
         [](ZAnimComponent* a, ZHashedString n) {
             a->PlaySequence(n, true, -1.0f);
             // Base lies below S and the stopped name does not exist, so S stays shown, and
             // neither call may count as a new entry into its first frame.
             a->PlaySequence(ZHashedString("Base"), false, -1.0f);
             a->StopSequence(ZHashedString("Nothing"), false);
             a->Update(0.1f);
         },
         1, 0, 0},
        {"held at the start by rate 0",
         [](ZAnimComponent* a, ZHashedString n) {
             a->PlaySequence(n, true, -1.0f);
             a->SetSequenceRate(n, 0.0f);
             // The position is still at the start in each of these updates, so being at 0 cannot
             // by itself be the sign that frame 0 has just been entered.
             for (int i = 0; i < 3; ++i)
                 a->Update(0.1f);
         },
         1, 0, 0},
        {"a restart enters it again",
         [](ZAnimComponent* a, ZHashedString n) {
             a->PlaySequence(n, true, -1.0f);
             a->Update(0.1f);
             // The restart leaves frame 0 only to enter it again: its begin messages run a second
             // time, but its end messages do not run.
             a->PlaySequence(n, true, -1.0f);
             a->Update(0.1f);
         },
         2, 0, 0},
        {"played again after its end",
         [](ZAnimComponent* a, ZHashedString n) {
             a->PlaySequence(n, true, -1.0f);
             // A single step over the whole sequence still sends frame 0's end and frame 1's
             // begin. The sequence then stops and rewinds, so the play below enters frame 0 a
             // second time even without asking for a restart.
             a->Update(1.1f);
             a->PlaySequence(n, false, -1.0f);
             a->Update(0.1f);
         },
         2, 1, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new entity for each row, so that the counters start at 0 and no playback state is
        // carried over.
        ZEntity* e = Entity(definition);
        c.run(Anim(e), s);
        EXPECT_EQ(Count(e, "F0Begin"), c.f0Begin);
        EXPECT_EQ(Count(e, "F0End"), c.f0End);
        EXPECT_EQ(Count(e, "F1Begin"), c.f1Begin);
    }
}

TEST_F(AnimTest, TheStartSequenceShownAgainAfterItsEndStartsOver)
{
    // "Rest" is the start sequence (two frames of half a second) under a
    // looping "Walk"; it runs on hidden while "Walk" shows.
    const struct
    {
        const char* what;
        bool loop;
        // Time spent under Walk. From 0, a step of 1.5 passes the end of Rest by half a second,
        // while 0.75 leaves it in its second frame.
        f32 hidden;
        f32 position;
        // The looping row wraps to 0.5, which is on the boundary and so picks frame 0. Its entries
        // stay 0 because a wrap sends no begin messages for frame 0; only the start over in the
        // first row does.
        i32 frame, entries, ends;
    } cases[] = {
        // Past its end: it would stop at once and show nothing; it starts
        // over at frame 0 instead (the pass nobody saw does not end).
        {"not looping, past its end", false, 1.5f, 0.0f, 0, 1, 0},
        {"not looping, within its length", false, 0.75f, 0.75f, 1, 0, 0},
        // A looping one wraps as before, ending its pass once.
        {"looping, past its end", true, 1.5f, 0.5f, 0, 0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZEntity* e = Entity(std::string("<E>") + Counters({"RestF0", "RestEnd"}) + kSprite +
                            R"(<Anim><Sequence Name="Rest" StartPlaying="true" Duration="1" Loop=")" +
                            (c.loop ? "true" : "false") + R"("><Frame W="16" H="16">)" + Adds("OnBegin", "RestF0") +
                            R"(</Frame><Frame W="16" H="16"/>)" + Adds("OnEnd", "RestEnd") +
                            R"(</Sequence><Sequence Name="Walk" Priority="1" Loop="true" Duration="1">)" +
                            Frames(1) + "</Sequence></Anim></E>");
        ZAnimComponent* anim = Anim(e);
        anim->PlaySequence(ZHashedString("Walk"), true, -1.0f);
        // One update moves both sequences, although only Walk is shown.
        anim->Update(c.hidden);
        // Rest is shown again within this call. No update follows, so the checks below see what
        // the stop alone did to its position, frame and messages.
        anim->StopSequence(ZHashedString("Walk"), true);
        // Fatal, because the remaining checks mean nothing unless Rest is the sequence shown.
        ASSERT_EQ(anim->GetActiveSequence(), Seq(e, "Rest"));
        EXPECT_FLOAT_EQ(Seq(e, "Rest")->position, c.position);
        EXPECT_EQ(anim->GetCurrentFrameIndex(), c.frame);
        EXPECT_EQ(Count(e, "RestF0"), c.entries);
        EXPECT_EQ(Count(e, "RestEnd"), c.ends);
    }
}
