// Frobbing: the search in each facing, a candidate without a frob
// component, refusing callbacks, a deleted target, the prompt. Pickups,
// checkpoints, the "trycollect" roles and lights.
#include <memory>
#include <set>

#include "components/GameplayWorld.h"
#include "entity/ZCameraComponent.h"
#include "input/ZControlMap.h"
#include "render/ZCamera.h"
#include "render/ZGlyphTable.h"

namespace
{
// A box of 4 x 8 half extents; solid.
std::string Box(f32 x, f32 y, const char* name = "Body")
{
    // The extents reach out both ways from the centre: a box at x = 14 covers 10 to 18. The
    // primitive's name matters only to an actor, whose search looks its box up by that name.
    return "<Spatial><Position><Vector X=\"" + std::to_string(x) + "\" Y=\"" + std::to_string(y) +
           "\"/></Position></Spatial><Collision Blocker=\"True\"><Primitive Name=\"" + name +
           "\" Type=\"Box\" Default=\"true\"><Extents><Vector X=\"4\" Y=\"8\"/></Extents></Primitive></Collision>";
}

// Stands in for either side's permission callback. The five unused pointers are there to match the
// callback's signature.
bool Refuse(void*, void*, void*, void*, void*) { return false; }

// Lives outside the fixture because the callback is a plain function with no object to count in. A
// test must reset it before use.
int frobbedCalls = 0;
bool CountFrobbed(void*, void*, void*, void*, void*)
{
    ++frobbedCalls;
    return true;
}

// Supplies the two sides of a frob: an actor that searches and a target that counts how often it
// was frobbed.
class FrobTest : public GameplayWorld
{
protected:
    ZEntity* Actor(const char* facing, f32 x = 0.0f)
    {
        ZEntity* e = Entity("<E>" + Box(x, 0.0f, "FrobSweep") + "<Facing Facing=\"" + facing + "\"/><Frob/></E>");
        // Measured from the edge of the box, as the cases below show: an actor at 0 has its edge
        // at 4, so a sweep to the right ends at 24.
        Frob(e)->Reach = 20.0f;
        // Must equal the name given to the box above, or the search has nothing to sweep and finds
        // no target.
        Frob(e)->SweepPrimitive = ZHashedString("FrobSweep");
        return e;
    }
    ZEntity* Frobbable(f32 x, f32 y = 0.0f)
    {
        // The counter is raised by the OnFrobbed event, so it proves that the event's actions ran,
        // apart from any native callback. The offset of -6 enters the prompt's height.
        return Entity("<E>" + Counters({"Frobbed"}) + Box(x, y) +
                      R"(<Frob Offset="-6"><Event Name="OnFrobbed"><Action Text="add Self Frobbed 1"/></Event></Frob></E>)");
    }
    static ZFrobComponent* Frob(ZEntity* e) { return e->GetComponent<ZFrobComponent>(); }
};

class RolesTest : public GameplayWorld
{
};
} // namespace

TEST_F(FrobTest, SearchFindsTheFrobbableAheadOnly)
{
    // The actor's box covers -4 to 4 across and -8 to 8 down. A target at x = 14 starts at 10, a
    // gap of 6 and within the reach of 20; one at 40 starts at 36, a gap of 32. The target at y =
    // -20 ends at -12, only 4 away, and is still not found, because up and down test for overlap
    // alone.
    const struct
    {
        const char* facing;
        f32 targetX, targetY;
        bool found;
    } cases[] = {
        {"right", 14.0f, 0.0f, true}, {"right", -14.0f, 0.0f, false}, {"left", -14.0f, 0.0f, true},
        {"left", 14.0f, 0.0f, false}, {"right", 40.0f, 0.0f, false},   // beyond the reach
        {"up", 0.0f, -20.0f, false},                                     // no sweep up: only an overlap
        {"down", 0.0f, 20.0f, false}, {"up", 2.0f, 0.0f, true},         // overlapping where it stands
        {"down", 0.0f, 3.0f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.facing << " " << c.targetX << "," << c.targetY);
        ZEntity* actor = Actor(c.facing);
        ZEntity* target = Frobbable(c.targetX, c.targetY);
        const ZHandle found = Frob(actor)->FindTarget();
        EXPECT_EQ(Resolve(found), c.found ? target : nullptr);
        // Clears the boxes of this round, which would otherwise overlap or block those of the
        // next.
        DestroyLiveEntities();
    }
}

TEST_F(FrobTest, WhatTheActorStandsAtComesBeforeWhatLiesAhead)
{
    // Standing at one frobbable, facing another within reach: the one
    // under the actor, whichever way it faces; the one ahead once the
    // actor has stepped off.
    for (const char* facing : {"right", "left"})
    {
        SCOPED_TRACE(facing);
        ZEntity* actor = Actor(facing);
        // Covers -2 to 6 and so overlaps the actor, which covers -4 to 4.
        ZEntity* under = Frobbable(2.0f);
        // Its near edge is 10 from the actor's, well within reach, so the sweep alone would have
        // found it.
        Frobbable(std::string(facing) == "right" ? 18.0f : -18.0f);
        EXPECT_EQ(Resolve(Frob(actor)->FindTarget()), under);
        DestroyLiveEntities();
    }
    // Now the actor covers 12 to 20. The frobbable at 2 ends at 6, behind it and no longer
    // touching, while the one at 30 starts at 26, a gap of 6 ahead.
    ZEntity* actor = Actor("right", 16.0f);
    Frobbable(2.0f);
    ZEntity* ahead = Frobbable(30.0f);
    EXPECT_EQ(Resolve(Frob(actor)->FindTarget()), ahead);
}

TEST_F(FrobTest, OnlyTheFirstThingMetCountsAndEitherSideMayRefuse)
{
    // An obstacle without a frob component in front hides the target.
    ZEntity* actor = Actor("right");
    // Covers 8 to 16, in front of the target at 18 to 26. The target's gap of 14 is within reach,
    // so only the obstacle can keep it from being found.
    Entity("<E>" + Box(12.0f, 0.0f) + "</E>");
    Frobbable(22.0f);
    EXPECT_EQ(Resolve(Frob(actor)->FindTarget()), nullptr);
    DestroyLiveEntities();

    // Without the primitive, a spatial or a facing component: nothing.
    ZEntity* blind = Actor("right");
    // No primitive has this name. The frobbable at 14 would be found otherwise, as in the first
    // test.
    Frob(blind)->SweepPrimitive = ZHashedString("Missing");
    Frobbable(14.0f);
    EXPECT_EQ(Resolve(Frob(blind)->FindTarget()), nullptr);
    ZEntity* noFacing = Entity("<E>" + Box(100.0f, 0.0f, "FrobSweep") + "<Frob/></E>");
    Frob(noFacing)->SweepPrimitive = ZHashedString("FrobSweep");
    EXPECT_EQ(Resolve(Frob(noFacing)->FindTarget()), nullptr);
    DestroyLiveEntities();

    // The first case refuses nothing and shows that this layout does find the target, so the empty
    // results of the other two come from the refusals.
    const struct
    {
        bool actorRefuses, targetRefuses;
    } cases[] = {{false, false}, {true, false}, {false, true}};
    for (const auto& c : cases)
    {
        ZEntity* a = Actor("right");
        ZEntity* t = Frobbable(14.0f);
        if (c.actorRefuses)
            Frob(a)->CanFrobCallback.function = &Refuse;
        if (c.targetRefuses)
            Frob(t)->CanBeFrobbedCallback.function = &Refuse;
        const bool wanted = !c.actorRefuses && !c.targetRefuses;
        EXPECT_EQ(Resolve(Frob(a)->FindTarget()), wanted ? t : nullptr);
        DestroyLiveEntities();
    }
}

TEST_F(FrobTest, FrobbingTellsTheTargetUnlessItHasGone)
{
    ZEntity* actor = Actor("right");
    ZEntity* target = Frobbable(14.0f);
    // FindTarget only returns a handle. Storing it is up to the caller, and FrobTarget then works
    // from the stored one.
    Frob(actor)->Target = Frob(actor)->FindTarget();
    // Set beside the scripted OnFrobbed event. One frob must reach both, which the two counts
    // below check separately.
    Frob(target)->FrobbedCallback.function = &CountFrobbed;
    frobbedCalls = 0;
    EXPECT_TRUE(Frob(actor)->FrobTarget());
    EXPECT_EQ(frobbedCalls, 1);
    EXPECT_EQ(Count(target, "Frobbed"), 1);

    // The actor still holds its handle. It no longer resolves, so FrobTarget must report false and
    // call nothing.
    ZEntity::Destroy(target);
    EXPECT_FALSE(Frob(actor)->FrobTarget());
    EXPECT_EQ(frobbedCalls, 1);
}

TEST_F(FrobTest, PromptSitsAboveTheTargetRelativeToTheCamera)
{
    ZEntity* actor = Actor("right");
    ZEntity* target = Frobbable(14.0f, 5.0f);
    ZFrobComponent* frob = Frob(actor);
    f32 x = 0.0f;
    f32 y = 0.0f;
    // The prompt needs both a target and a camera. Each is missing in turn before the position
    // itself is checked.
    EXPECT_FALSE(frob->GetPromptCentre(x, y)); // no target
    frob->Target = frob->FindTarget();
    ASSERT_EQ(Resolve(frob->Target), target);
    EXPECT_FALSE(frob->GetPromptCentre(x, y)); // no camera

    ZCamera camera(60.0f, 1.0f, 1.0f, 100.0f);
    // The quarter makes the rounding visible: 14 - 10.25 + 128 is 131.75, which becomes 132 with
    // the added half and would be 131 without it.
    camera.SetPosition(ZVector3(10.25f, -3.0f, 0.0f));
    AddComponent<ZCameraComponent>(actor)->SetCamera(&camera);
    ASSERT_TRUE(frob->GetPromptCentre(x, y));
    // floor(14 - 10.25 + 128 + 0.5), floor(5 + 3 + 104 + (-6 - 16) + 0.5)
    EXPECT_EQ(x, 132.0f);
    // The -6 in the sum is the target's Offset, and the +3 comes from the camera standing at y =
    // -3.
    EXPECT_EQ(y, 90.0f);

    // Drawn in the dialog font with the binding of "Interact", centred on
    // that point, 32 lines lower for the status bar.
    ZGlyphTable table;
    table.SetMetric(0, 8);
    // Gives each printable ASCII character the same width of 8, so the width of the prompt is 8
    // times its length whatever the binding is called.
    for (u16 code = 32; code < 127; ++code)
    {
        ZGlyphTableRecord record;
        record.code = code;
        record.width = 8;
        table.glyphs.Add(record);
    }
    std::unique_ptr<ZFont> font(new ZFont());
    font->SetGlyphTable(table);
    // The host gets a plain pointer while the font belongs to this test, so the pointer is reset
    // at the end, before the font is destroyed.
    gameplayHost.dialogFont = font.get();
    ZControlMap* controls = ZControlMap::GetInstance();
    controls->AddGroup(ZHashedString("Gameplay"), false, true, true, false);
    controls->AddControl(ZHashedString("Gameplay"), ZHashedString("Interact"), false);
    // The prompt's text depends on this binding. The checks below use only the text's length, so
    // they hold for any key name.
    controls->SetBinding(ZHashedString("Gameplay"), ZHashedString("Interact"),
                         ZInputBinding::Button(ZInputBinding::kDeviceKey, 18));
    frob->UpdateInteractInput();
    const ZArray<ZTextRecord>& queue = font->GetQueue();
    // The black edge, a copy a pixel off in each of the eight directions,
    // then the text in white over it.
    ASSERT_EQ(queue.Count(), 9u);
    // The text itself must come last in the queue: later records are drawn over earlier ones, and
    // the black copies would cover it otherwise.
    const ZTextRecord& text = queue[8];
    const f32 width = 8.0f * static_cast<f32>(text.length);
    // Centred on the 132 found above and then rounded down to a whole pixel, which matters when
    // half the width is added to a fractional position.
    EXPECT_EQ(text.x, ZMath::Floor(132.0f - width / 2.0f));
    EXPECT_EQ(text.topColor, 0xFFFFFFFFu);
    // Leaves room for the font's vertical centring: y must lie above 114 and at most at 122, since
    // 90 + 32 = 122.
    EXPECT_GT(text.y, 90.0f + 32.0f - 8.0f);
    EXPECT_LE(text.y, 90.0f + 32.0f);
    // A set, because the order of the copies does not matter. Two copies at the same offset would
    // merge and leave fewer than the eight expected.
    std::set<std::pair<int, int>> around;
    for (u32 i = 0; i < 8; ++i)
    {
        EXPECT_EQ(queue[i].topColor, 0xFF000000u) << i;
        EXPECT_EQ(queue[i].length, text.length) << i;
        around.insert({static_cast<int>(queue[i].x - text.x), static_cast<int>(queue[i].y - text.y)});
    }
    EXPECT_EQ(around, (std::set<std::pair<int, int>>{{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1},
                                                     {1, 1}}));
    // Empties the queue of the nine records, so the count of zero below speaks for the next update
    // alone.
    font->PostTick();

    // A target that refuses is never found, and nothing is drawn.
    frob->Target = ZHandle();
    Frob(target)->CanBeFrobbedCallback.function = &Refuse;
    // The refusal takes effect in the search, so the stored target becomes empty and the update
    // has nothing to draw a prompt for.
    frob->Target = frob->FindTarget();
    frob->UpdateInteractInput();
    EXPECT_EQ(font->GetQueue().Count(), 0u);
    ZControlMap::DestroyInstance();
    gameplayHost.dialogFont = nullptr;
}

TEST_F(RolesTest, PickupRidesItsCarrier)
{
    const char* kThing = R"(<E><Pickup/><Basing Role="child"/><Spatial/><Physics/><Shadow/></E>)";
    // Twice with one carrier: listed once; held, thawed, with the sound.
    {
        ZEntity* thing = Entity(kThing);
        ZEntity* carrier = Entity(R"(<E><Basing Role="parent"/></E>)");
        // Frozen beforehand, so the check below shows that the pickup thaws the shadow rather than
        // finding it thawed already.
        thing->GetComponent<ZShadowComponent>()->SetFrozen(true);
        // Only Current is moved. Previous must follow by the time of the pickup, or drawing
        // between the two would show the thing sliding from its old place.
        thing->GetComponent<ZSpatialComponent>()->Current.Position = ZVector3(5.0f, 6.0f, 0.0f);
        // The thing is Self and the carrier is Other. The repeat must not list the rider twice.
        for (int i = 0; i < 2; ++i)
            RunActionNow(ZString("pickup"), ZHandle::FromObject(thing), ZHandle::FromObject(carrier));
        ZBasingComponent* basing = thing->GetComponent<ZBasingComponent>();
        EXPECT_EQ(basing->Base, carrier);
        EXPECT_EQ(carrier->GetComponent<ZBasingComponent>()->Riders.Count(), 1u);
        EXPECT_TRUE(basing->HardAttach);
        EXPECT_EQ(basing->BaseOffset.z, 1.8f);
        EXPECT_TRUE(thing->GetComponent<ZPhysicsComponent>()->Held);
        EXPECT_FALSE(thing->GetComponent<ZShadowComponent>()->Frozen);
        EXPECT_EQ(thing->GetComponent<ZSpatialComponent>()->Previous.Position.x, 5.0f);
        // The repeat is not silent: each of the two runs plays the sound, although the second
        // changes nothing in the rider list.
        ASSERT_EQ(gameplayHost.sounds.size(), 2u);
        EXPECT_EQ(gameplayHost.sounds[0], "Pickup");
        EXPECT_FLOAT_EQ(gameplayHost.volumes[0], 0.8f);

        // The carrier goes: its rider is let go, and nothing dangles.
        ZEntity::Destroy(carrier);
        // The thing outlives its carrier here, so its pointer to the base has to be cleared as the
        // carrier is destroyed.
        EXPECT_EQ(basing->Base, nullptr);
        DestroyLiveEntities();
    }
    // A change of carrier leaves the old one.
    {
        ZEntity* thing = Entity(kThing);
        ZEntity* first = Entity(R"(<E><Basing Role="parent"/></E>)");
        ZEntity* second = Entity(R"(<E><Basing Role="parent"/></E>)");
        thing->GetComponent<ZPickupComponent>()->PickUp(first);
        thing->GetComponent<ZPickupComponent>()->PickUp(second);
        // The link is kept on both sides. Taking a new base must also remove the rider from the
        // old carrier's list, or that list would keep a stale entry.
        EXPECT_EQ(first->GetComponent<ZBasingComponent>()->Riders.Count(), 0u);
        EXPECT_EQ(second->GetComponent<ZBasingComponent>()->Riders.Count(), 1u);
        // The opposite order of the block above: the rider goes first, and the carrier's list must
        // drop it.
        ZEntity::Destroy(thing);
        EXPECT_EQ(second->GetComponent<ZBasingComponent>()->Riders.Count(), 0u);
        DestroyLiveEntities();
    }
    // Carriers that do not count: a component, nothing, an entity that
    // cannot list riders. No base, the offset all the same.
    {
        ZEntity* thing = Entity(kThing);
        ZEntity* carrier = Entity(R"(<E><Basing Role="parent"/></E>)");
        ZEntity* plain = Entity("<E/>");
        ZPickupComponent* pickup = thing->GetComponent<ZPickupComponent>();
        // The casts give the three values one common type, which the list needs. The first is a
        // component of a perfectly good carrier, and PickUp must still not go from it to its
        // entity.
        for (ZRTTIBase* other : {static_cast<ZRTTIBase*>(carrier->GetComponent<ZBasingComponent>()),
                                 static_cast<ZRTTIBase*>(nullptr), static_cast<ZRTTIBase*>(plain)})
        {
            pickup->PickUp(other);
            EXPECT_EQ(thing->GetComponent<ZBasingComponent>()->Base, nullptr);
            // The offset is set whether or not a base was accepted, so it cannot be read as a sign
            // of being carried.
            EXPECT_EQ(thing->GetComponent<ZBasingComponent>()->BaseOffset.z, 1.8f);
            EXPECT_EQ(carrier->GetComponent<ZBasingComponent>()->Riders.Count(), 0u);
        }
    }
}

TEST_F(RolesTest, CheckpointAndCollectRoles)
{
    ZEntity* flag = Entity("<E><Check/></E>");
    ZEntity* hero = Entity("<E/>");
    // "Other" redirects the action: hero is Self, but the checkpoint component is looked up on the
    // flag.
    RunActionNow(ZString("checkpoint Other"), ZHandle::FromObject(hero), ZHandle::FromObject(flag));
    ASSERT_EQ(gameplayHost.checkpoints.size(), 1u);
    // The host receives the checkpoint component first and the entity that reached it second.
    EXPECT_EQ(Resolve(gameplayHost.checkpoints[0].first), flag->GetComponent<ZCheckpointComponent>());
    EXPECT_EQ(Resolve(gameplayHost.checkpoints[0].second), hero);

    // Only a collectable Self with a collector as Other counts; the same pair the other way round
    // does not. The odd spelling in the first case shows that roles ignore case, and a null Other
    // stands for an entity with no Collect component at all.
    const struct
    {
        const char* self;
        const char* other;
        bool collected;
    } cases[] = {
        {"CollECTable", "collector", true}, {"collectable", "collectable", false},
        {"collector", "collector", false},  {"collector", "collectable", false},
        {"collectable", nullptr, false},     {"something", "collector", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.self << " / " << (c.other ? c.other : "none"));
        // The coin counts its own OnCollected event, so the result shows what the scripts see.
        ZEntity* coin = Entity("<E>" + Counters({"Got"}) + "<Collect Role=\"" + c.self +
                               R"("><Event Name="OnCollected"><Action Text="add Self Got 1"/></Event></Collect></E>)");
        ZEntity* picker = Entity(c.other ? std::string("<E><Collect Role=\"") + c.other + "\"/></E>" : "<E/>");
        RunActionNow(ZString("trycollect"), ZHandle::FromObject(coin), ZHandle::FromObject(picker));
        EXPECT_EQ(Count(coin, "Got"), c.collected ? 1 : 0);
        DestroyLiveEntities();
    }
    // A role only ever sets a flag.
    ZCollectComponent collect;
    // Set by hand before two definitions that do not mention it. Neither the known nor the unknown
    // role may clear it, so one component can end up with both flags.
    collect.Collector = true;
    collect.Define(Node(R"(<Collect Role="collectable"/>)"), false);
    collect.Define(Node(R"(<Collect Role="other"/>)"), false);
    EXPECT_TRUE(collect.Collectable);
    EXPECT_TRUE(collect.Collector);
}

TEST_F(RolesTest, LightsRegisterWithTheManagerOnly)
{
    ZEntity* early = Entity("<E><Light/></E>"); // before any manager
    EXPECT_EQ(early->GetComponent<ZLightComponent>()->Range, 24.0f);
    EXPECT_EQ(early->GetComponent<ZLightComponent>()->Color[3], 1.0f);

    // Something else under the name is no manager.
    ZEntity* impostor = Entity("<E/>");
    // The name is found but leads to a plain entity. A light must check the type of what it finds
    // before it registers there.
    gameplayHost.named[ZHashedString("Light Manager").GetValue()] = ZHandle::FromObject(impostor);
    Entity("<E><Light/></E>");

    // The game provides the manager (the engine makes none).
    std::unique_ptr<ZLightMgr> owned(new ZLightMgr());
    ZLightMgr* manager = owned.get();
    gameplayHost.named[ZHashedString("Light Manager").GetValue()] = ZHandle::FromObject(manager);
    // Nothing is registered afterwards: the two lights made earlier stay unlisted once a real
    // manager appears.
    EXPECT_EQ(manager->Lights.Count(), 0u);
    ZEntity* a = Entity("<E><Light/></E>");
    ZEntity* b = Entity("<E><Light/></E>");
    ASSERT_EQ(manager->Lights.Count(), 2u);
    // Fetched before the other light is destroyed, so the check below can tell that the right
    // entry was removed and not merely one of them.
    ZLightComponent* kept = b->GetComponent<ZLightComponent>();
    ZEntity::Destroy(a);
    ASSERT_EQ(manager->Lights.Count(), 1u);
    EXPECT_EQ(manager->Lights[0], kept);
    ZEntity::Destroy(early); // never listed: nothing to take out
    EXPECT_EQ(manager->Lights.Count(), 1u);
    // Done while the manager still exists, so that once it is destroyed the name no longer leads
    // to it.
    gameplayHost.named.clear();
}
