// Every engine script command, run as an action line from the context
// entity "Self" with "Other" as the other party.
#include <functional>

#include "components/ZGameplayComponents.h"
#include "entity/EntityWorld.h"
#include "entity/ZComponentFactory.h"
#include "entity/ZDataComponent.h"
#include "entity/ZDeleteComponent.h"
#include "entity/ZEngineScriptCommands.h"
#include "entity/ZScriptComponent.h"
#include "physics/ZPhysicsComponents.h"
#include "render/ZBitmap.h"

namespace
{
// Runs script action lines on a pair of entities and checks what they changed. MakeActors builds
// the context entity, with two data values and a health component, and the other party. Each row
// of the table may add components in its setup, then RunActionNow runs the line and the check
// reads the entities or what the host recorded. The entities are destroyed after each row, so
// components from one row are not there in the next. Two smaller tests call the command handler
// directly and try "rest" against collision filters.
struct Actors
{
    ZEntity* self;
    ZEntity* other;
    ZHandle otherHandle; // what the line gets as other party
};

class EngineScriptCommandsTest : public EntityWorld
{
protected:
    // The expected numbers in the table start from these values: Coins 1, Keys 2, health 8 of 10.
    // Changing one here changes the result of many rows.
    Actors MakeActors()
    {
        Actors a;
        a.self = Make<ZEntity>(nullptr);
        a.other = Make<ZEntity>(nullptr);
        a.otherHandle = ZHandle::FromObject(a.other);
        ZDataComponent* data = AddComponent<ZDataComponent>(a.self);
        data->InitDatum(ZHashedString("Coins"));
        data->SetDatum(ZHashedString("Coins"), ZDatum::MakeInt(1));
        data->InitDatum(ZHashedString("Keys"));
        data->SetDatum(ZHashedString("Keys"), ZDatum::MakeInt(2));
        ZHealthComponent* health = AddComponent<ZHealthComponent>(a.self);
        health->health = 8;
        health->maxHealth = 10;
        return a;
    }

    static i32 Datum(ZEntity* e, const char* name)
    {
        ZDatum value;
        // A missing datum reads as -999, which no row expects, so it cannot be mistaken for a real
        // 0.
        return e->GetComponent<ZDataComponent>()->GetDatum(ZHashedString(name), value) ? value.intValue : -999;
    }
};

// One script line with what to prepare before it and what to check after it. Either function may
// be null, and the loop then skips it.
struct Case
{
    const char* line;
    std::function<void(Actors&)> setup;
    std::function<void(Actors&)> check;
};

} // namespace

TEST_F(EngineScriptCommandsTest, EveryCommand)
{
    auto health = [](Actors& a) { return a.self->GetComponent<ZHealthComponent>()->health; };
    // Used in setups and again in checks. This relies on AddComponent handing back the component
    // the entity already has, not a new one.
    auto del = [](Actors& a) { return AddComponent<ZDeleteComponent>(a.self); };
    // Returns a reference, so a setup can write the timer's fields and a check can read the same
    // entry. GetTimer makes "T" when it is not there yet.
    auto timer = [](Actors& a) -> ZTimerEntry& {
        return AddComponent<ZTimerComponent>(a.self)->GetTimer(ZHashedString("T"));
    };
    // The facing decides what the ai lines do. Walking 2.5 while facing left gives x = -2.5;
    // "turn" changes left to right but leaves up as it is. One row adds only the AI component, and
    // walking then sets no movement.
    auto ai = [](Actors& a, i32 facing) {
        AddComponent<ZAIComponent>(a.self);
        AddComponent<ZFacingComponent>(a.self)->facing = facing;
    };
    auto aiOf = [](Actors& a) { return a.self->GetComponent<ZAIComponent>(); };
    // "Idle" starts playing; "Walk" lies over it.
    auto anim = [](Actors& a) {
        ZAnimComponent* made = AddComponent<ZAnimComponent>(a.self);
        made->Define(Node(R"(<Anim><Sequence Name="Idle" Loop="True" StartPlaying="True"/>
            <Sequence Name="Walk" Priority="1" Loop="True"/></Anim>)"),
                     false);
        return made;
    };
    auto animOf = [](Actors& a) { return a.self->GetComponent<ZAnimComponent>(); };
    // For setups only, since each call adds another drawable. Checks fetch the component with
    // GetComponent instead.
    auto renderable = [](Actors& a) {
        ZRenderableComponent* made = AddComponent<ZRenderableComponent>(a.self);
        made->AddDrawable(ZHashedString("Quad"), new ZDrawable());
        return made;
    };
    // The subpalette table holds "Blue": white, blue, black.
    ZBitmap colours;
    // Three pixels in one row; the subpalette's X and Y of 0 make it start at the first of them.
    colours.CreateDIB(3, 1, 4, 32);
    colours.SetPixel(0, 0, 0xFFFFFFFFu);
    colours.SetPixel(1, 0, 0xFF0000FFu);
    colours.SetPixel(2, 0, 0xFF000000u);
    // Loaded once for the whole table. It is not tied to an entity, so it survives the clean-up
    // after each row and is cleared after the loop.
    ZSpriteSheets::Load(Node(R"(<R><Subpalettes><Subpalette Name="Blue" X="0" Y="0"/></Subpalettes></R>)"), colours);
    // A collision component with one box, not exclusive, filed under "Box".
    auto collisionBox = [](Actors& a) {
        // The component is given the box to file under a name. Checks find it through boxOf,
        // because calling this again would file a second box.
        ZCollisionBox* box = new ZCollisionBox();
        AddComponent<ZCollisionComponent>(a.self)->FilePrimitive(ZHashedString("Box"), box);
        return box;
    };
    auto boxOf = [](Actors& a) {
        return a.self->GetComponent<ZCollisionComponent>()->FindPrimitive(ZHashedString("Box"));
    };
    // Makes the context entity either the collectable or the collector, never both. A successful
    // collection runs its OnCollected action, which adds 100 coins, so 1 becomes 101; when the
    // context entity is itself the collector, Coins stays at 1.
    auto collectRoles = [](Actors& a, bool selfCollectable, bool otherCollector) {
        ZCollectComponent* mine = AddComponent<ZCollectComponent>(a.self);
        mine->Collectable = selfCollectable;
        mine->Collector = !selfCollectable;
        // The node carries no role values, and the flags set above must survive this Define for
        // the row expecting 101 to pass.
        mine->Define(Node(R"(<Collect><Event Name="OnCollected"><Action Text="add Self Coins 100"/></Event></Collect>)"),
                     false);
        AddComponent<ZCollectComponent>(a.other)->Collector = otherCollector;
    };

    // Command words match in any case, as "ADD" and "JUMP" show. An amount may be a number or the
    // name of another datum: "inc Self Coins Keys" adds the 2 in Keys to 1 and gives 3. "init"
    // leaves an existing Coins at 1 but creates a missing Gems with 9, while "set" overwrites.
    // "heal" stops at the maximum, so 8 + 5 gives 10, takes a negative amount, so 8 - 3 gives 5,
    // and does nothing for a missing or fractional amount.
    const Case cases[] = {
        {"ADD Self Coins 2", nullptr, [&](Actors& a) { EXPECT_EQ(Datum(a.self, "Coins"), 3); }},
        {"inc Self Coins Keys", nullptr, [&](Actors& a) { EXPECT_EQ(Datum(a.self, "Coins"), 3); }},
        {"sub Self Coins 1", nullptr, [&](Actors& a) { EXPECT_EQ(Datum(a.self, "Coins"), 0); }},
        {"dec Self Coins 3", nullptr, [&](Actors& a) { EXPECT_EQ(Datum(a.self, "Coins"), -2); }},
        {"min Self Keys 1", nullptr, [&](Actors& a) { EXPECT_EQ(Datum(a.self, "Keys"), 1); }},
        {"max Self Keys 7", nullptr, [&](Actors& a) { EXPECT_EQ(Datum(a.self, "Keys"), 7); }},
        {"cs Self Gems 4", nullptr, [&](Actors& a) { EXPECT_EQ(Datum(a.self, "Gems"), 4); }},
        {"set Self Coins 9", nullptr, [&](Actors& a) { EXPECT_EQ(Datum(a.self, "Coins"), 9); }},
        {"init Self Coins 9", nullptr, [&](Actors& a) { EXPECT_EQ(Datum(a.self, "Coins"), 1); }},
        {"init Self Gems 9", nullptr, [&](Actors& a) { EXPECT_EQ(Datum(a.self, "Gems"), 9); }},
        {"clear Self", nullptr,
         [&](Actors& a) { EXPECT_EQ(a.self->GetComponent<ZDataComponent>()->GetData().Count(), 0u); }},
        {"heal Self", nullptr, [&](Actors& a) { EXPECT_EQ(health(a), 8); }},
        {"heal Self 1.5", nullptr, [&](Actors& a) { EXPECT_EQ(health(a), 8); }},
        {"heal Self 5", nullptr, [&](Actors& a) { EXPECT_EQ(health(a), 10); }},
        {"heal Self -3", nullptr, [&](Actors& a) { EXPECT_EQ(health(a), 5); }},
        {"damage Self 3", nullptr, [&](Actors& a) { EXPECT_EQ(health(a), 8); }},
        {"delete Self", [&](Actors& a) { del(a); },
         [&](Actors& a) {
             // A plain delete marks the entity dead but not permanently. That takes the whole word
             // in any case: "PERManent" works in the next row, while "per" does not.
             EXPECT_TRUE(del(a)->IsDead());
             EXPECT_FALSE(del(a)->IsPermanent());
         }},
        {"delete Self PERManent", [&](Actors& a) { del(a); },
         [&](Actors& a) { EXPECT_TRUE(del(a)->IsPermanentlyDead()); }},
        {"delete Self per", [&](Actors& a) { del(a); }, [&](Actors& a) { EXPECT_FALSE(del(a)->IsPermanent()); }},
        {"pickup",
         [&](Actors& a) {
             // Both sides need a basing component, as the pickup attaches the context entity to
             // the other party.
             AddComponent<ZPickupComponent>(a.self);
             AddComponent<ZBasingComponent>(a.self);
             AddComponent<ZBasingComponent>(a.other);
         },
         [&](Actors& a) {
             EXPECT_EQ(a.self->GetComponent<ZBasingComponent>()->Base, a.other);
             EXPECT_EQ(host.lastSound, ZHashedString("Pickup"));
         }},
        {"initdialog",
         [&](Actors& a) {
             // The context entity provides the text and the other party listens, so each gets its
             // own component.
             AddComponent<ZDialogProviderComponent>(a.self)->Define(
                 Node(R"(<DialogProvider><Dialog Text="Hello" NoLoc="true"/></DialogProvider>)"), false);
             AddComponent<ZDialogConsumerComponent>(a.other);
         },
         [&](Actors& a) {
             ZDialogProviderComponent* provider = a.self->GetComponent<ZDialogProviderComponent>();
             ZDialogConsumerComponent* consumer = a.other->GetComponent<ZDialogConsumerComponent>();
             // The link is checked from both ends: the provider's handle leads to the consumer,
             // and further down the consumer's leads back to the provider.
             EXPECT_EQ(Resolve(provider->consumer), consumer);
             // Started, then bound: the listener shows the first text.
             EXPECT_STREQ(consumer->page.GetText(), "Hello");
             EXPECT_EQ(Resolve(consumer->provider), provider);
             // The loop sets this counter to 0 before each row, so 1 means this line alone. The
             // next row has neither a text nor a listener and raises no event.
             EXPECT_EQ(host.dialogEvents, 1u);
             EXPECT_EQ(host.lastSound, ZHashedString("Throw"));
         }},
        {"initdialog Self", [&](Actors& a) { AddComponent<ZDialogProviderComponent>(a.self); },
         [&](Actors& a) { EXPECT_EQ(host.dialogEvents, 0u); }},
        {"rest",
         [&](Actors& a) {
             AddComponent<ZShadowComponent>(a.self);
             AddComponent<ZPhysicsComponent>(a.self);
         },
         [&](Actors& a) {
             // The other party here is an entity, not a collision object, and the line takes
             // effect. The cases that depend on a collision filter have their own test at the end.
             EXPECT_TRUE(a.self->GetComponent<ZShadowComponent>()->Frozen);
             EXPECT_TRUE(a.self->GetComponent<ZPhysicsComponent>()->Held);
         }},
        {"runfunction Self Ring",
         [&](Actors& a) {
             // The function is stored as "ring" and called as "Ring", so its name matches in any
             // case. Its action adds 5 to the 1 coin.
             AddComponent<ZScriptComponent>(a.self)->Define(
                 Node(R"(<S><Function Name="ring"><Action Text="add Self Coins 5"/></Function></S>)"), false);
         },
         [&](Actors& a) { EXPECT_EQ(Datum(a.self, "Coins"), 6); }},
        {"timer Self start T", [&](Actors& a) { timer(a).Remaining = 0.7f; },
         [&](Actors& a) {
             // Starting a timer that still has time left goes on from there instead of refilling
             // it.
             EXPECT_FLOAT_EQ(timer(a).Remaining, 0.7f);
             EXPECT_TRUE(timer(a).Active);
         }},
        {"timer Self start T",
         [&](Actors& a) {
             // With no time left, "start" fills Remaining from Duration, so -1 becomes 2.
             timer(a).Remaining = -1.0f;
             timer(a).Duration = 2.0f;
         },
         [&](Actors& a) { EXPECT_FLOAT_EQ(timer(a).Remaining, 2.0f); }},
        {"timer Self stop T",
         [&](Actors& a) {
             timer(a).Duration = 2.0f;
             timer(a).Active = true;
         },
         [&](Actors& a) {
             // "stop" refills the timer as well as halting it. "pause", further down, is checked
             // only for halting.
             EXPECT_FLOAT_EQ(timer(a).Remaining, 2.0f);
             EXPECT_FALSE(timer(a).Active);
         }},
        {"timer Self RESET T",
         [&](Actors& a) {
             timer(a).Duration = 2.0f;
             timer(a).Active = true;
         },
         [&](Actors& a) {
             // "reset" refills like "stop" but leaves a running timer running.
             EXPECT_FLOAT_EQ(timer(a).Remaining, 2.0f);
             EXPECT_TRUE(timer(a).Active);
         }},
        {"timer Self restart T", [&](Actors& a) { timer(a).Duration = 3.0f; },
         [&](Actors& a) {
             // "restart" both refills and starts. In the rows after this, "start" creates a timer
             // that does not exist yet, while an unknown verb creates none.
             EXPECT_FLOAT_EQ(timer(a).Remaining, 3.0f);
             EXPECT_TRUE(timer(a).Active);
         }},
        {"timer Self pause T", [&](Actors& a) { timer(a).Active = true; },
         [&](Actors& a) { EXPECT_FALSE(timer(a).Active); }},
        {"timer Self bogus U", [&](Actors& a) { AddComponent<ZTimerComponent>(a.self); },
         [&](Actors& a) { EXPECT_FALSE(a.self->GetComponent<ZTimerComponent>()->HasTimer(ZHashedString("U"))); }},
        {"timer Self start New", [&](Actors& a) { AddComponent<ZTimerComponent>(a.self); },
         [&](Actors& a) { EXPECT_TRUE(a.self->GetComponent<ZTimerComponent>()->HasTimer(ZHashedString("New"))); }},
        {"anim Self play Walk", [&](Actors& a) { anim(a); },
         [&](Actors& a) { EXPECT_TRUE(animOf(a)->IsSequencePlaying(ZHashedString("walk"))); }},
        {"anim Self stop Walk", [&](Actors& a) { anim(a)->PlaySequence(ZHashedString("Walk"), false, 1); },
         [&](Actors& a) {
             // Stopping the sequence on top leaves the one beneath it playing. In the next row an
             // unknown name leaves "Idle" as the active sequence.
             EXPECT_FALSE(animOf(a)->IsSequencePlaying(ZHashedString("Walk")));
             EXPECT_TRUE(animOf(a)->IsSequencePlaying(ZHashedString("Idle")));
         }},
        {"anim Self PLAY Bogus", [&](Actors& a) { anim(a); },
         [&](Actors& a) { EXPECT_EQ(animOf(a)->GetActiveSequence()->name, ZHashedString("Idle")); }},
        {"render Self disable", [&](Actors& a) { renderable(a); },
         [&](Actors& a) { EXPECT_FALSE(a.self->GetComponent<ZRenderableComponent>()->IsVisible()); }},
        {"render Self enable", [&](Actors& a) { renderable(a)->SetVisible(false); },
         [&](Actors& a) { EXPECT_TRUE(a.self->GetComponent<ZRenderableComponent>()->IsVisible()); }},
        {"collision Self disable", [&](Actors& a) { collisionBox(a); },
         [&](Actors& a) { EXPECT_FALSE(boxOf(a)->IsEnabled()); }},
        {"collision Self sideways", [&](Actors& a) { collisionBox(a); },
         [&](Actors& a) { EXPECT_TRUE(boxOf(a)->IsEnabled()); }},
        {"collision Self enable", [&](Actors& a) { collisionBox(a)->SetEnabled(false); },
         [&](Actors& a) { EXPECT_TRUE(boxOf(a)->IsEnabled()); }},
        {"initphysics Self", [&](Actors& a) { AddComponent<ZPhysicsComponent>(a.self); },
         [&](Actors& a) {
             // One jump of 32 risen in 0.3 s, no walking speed.
             const ZPhysicsComponent* p = a.self->GetComponent<ZPhysicsComponent>();
             EXPECT_EQ(p->JumpCount, 1);
             EXPECT_FLOAT_EQ(p->FirstJumpHeight, 32.0f);
             EXPECT_FLOAT_EQ(p->RiseTime, 0.3f);
             // Under a steady pull the average speed of a rise is half the launch speed. Rising 32
             // in 0.3 s therefore needs 2 * 32 / 0.3, about 213.3.
             EXPECT_FLOAT_EQ(p->BaseLaunchSpeed, 64.0f / 0.3f);
             EXPECT_EQ(p->MoveSpeed, 0.0f);
         }},
        {"zeromovement",
         [&](Actors& a) {
             ZSpatialComponent* s = AddComponent<ZSpatialComponent>(a.self);
             // Only the current state is filled in. The other three states are left alone, so the
             // position found in them later can only have come from here.
             s->Current.Position = ZVector3(1, 2, 3);
             s->Current.Velocity = ZVector3(4, 0, 0);
             s->Current.Acceleration = ZVector3(0, 5, 0);
         },
         [&](Actors& a) {
             ZSpatialComponent* s = a.self->GetComponent<ZSpatialComponent>();
             EXPECT_EQ(s->Current.Velocity.x, 0.0f);
             EXPECT_EQ(s->Current.Acceleration.y, 0.0f);
             // The current position is copied into the drawn and previous states along with the
             // zeroed movement, so none of them still holds an old place or speed.
             for (const ZSpatialState* h : {&s->Previous, &s->LastDrawn, &s->Drawn})
             {
                 EXPECT_EQ(h->Position.y, 2.0f);
                 EXPECT_EQ(h->Velocity.x, 0.0f);
             }
         }},
        {"checkpoint Self", [&](Actors& a) { AddComponent<ZCheckpointComponent>(a.self); },
         [&](Actors& a) {
             // Asserted, not just expected, because the next lines index the first entry.
             ASSERT_EQ(host.checkpoints.size(), 1u);
             // The host is given the checkpoint component first and the entity that reached it
             // second.
             EXPECT_EQ(Resolve(host.checkpoints[0].first), a.self->GetComponent<ZCheckpointComponent>());
             EXPECT_EQ(Resolve(host.checkpoints[0].second), a.self);
         }},
        {"rejump", [&](Actors& a) { AddComponent<ZPhysicsComponent>(a.other); },
         [&](Actors& a) { EXPECT_TRUE(a.other->GetComponent<ZPhysicsComponent>()->Rejump); }},
        {"setpal Blue", [&](Actors& a) { AddComponent<ZSpriteComponent>(a.self); },
         [&](Actors& a) {
             ZSpriteComponent* sprite = a.self->GetComponent<ZSpriteComponent>();
             EXPECT_EQ(sprite->subpaletteName, ZHashedString("blue"));
             // The table's colours were applied.
             EXPECT_FLOAT_EQ(sprite->subpaletteColors[1][2], 1.0f);
         }},
        {"ai Self walk 9 2.5", [&](Actors& a) { ai(a, ZFacingComponent::kLeft); },
         [&](Actors& a) {
             // The distance comes from the last number and its sign from the facing. The 9 does
             // not show in the result.
             EXPECT_FLOAT_EQ(aiOf(a)->moveAttempt.x, -2.5f);
             EXPECT_FALSE(aiOf(a)->jumpAttempt);
         }},
        {"ai Self JUMP 9 2", [&](Actors& a) { ai(a, ZFacingComponent::kDown); },
         [&](Actors& a) {
             // Down is positive y. Apart from the direction, "jump" differs from "walk" by the
             // flag checked next.
             EXPECT_FLOAT_EQ(aiOf(a)->moveAttempt.y, 2.0f);
             EXPECT_TRUE(aiOf(a)->jumpAttempt);
         }},
        {"ai Self stop",
         [&](Actors& a) {
             // The helper adds the AI component, so it has to run before aiOf can find it.
             ai(a, ZFacingComponent::kLeft);
             aiOf(a)->SetMoveAttempt(ZVector3(1, 1, 1), true);
         },
         [&](Actors& a) {
             EXPECT_EQ(aiOf(a)->moveAttempt.x, 0.0f);
             EXPECT_FALSE(aiOf(a)->jumpAttempt);
         }},
        {"ai Self turn", [&](Actors& a) { ai(a, ZFacingComponent::kLeft); },
         [&](Actors& a) { EXPECT_EQ(a.self->GetComponent<ZFacingComponent>()->facing, ZFacingComponent::kRight); }},
        {"ai Self turn", [&](Actors& a) { ai(a, ZFacingComponent::kUp); },
         [&](Actors& a) { EXPECT_EQ(a.self->GetComponent<ZFacingComponent>()->facing, ZFacingComponent::kUp); }},
        {"ai Self wait 1.25", [&](Actors& a) { ai(a, ZFacingComponent::kLeft); },
         [&](Actors& a) { EXPECT_FLOAT_EQ(aiOf(a)->activeSet.WaitTime, 1.25f); }},
        {"ai Self choosebehavior", [&](Actors& a) { ai(a, ZFacingComponent::kLeft); },
         [&](Actors& a) { EXPECT_EQ(aiOf(a)->activeSet.MyBehaviorIndex, -1); }},
        {"ai Self walk 9 2.5", [&](Actors& a) { AddComponent<ZAIComponent>(a.self); },
         [&](Actors& a) { EXPECT_EQ(aiOf(a)->moveAttempt.x, 0.0f); }},
        {"trycollect", [&](Actors& a) { collectRoles(a, true, true); },
         [&](Actors& a) { EXPECT_EQ(Datum(a.self, "Coins"), 101); }},
        {"trycollect", [&](Actors& a) { collectRoles(a, false, true); },
         [&](Actors& a) { EXPECT_EQ(Datum(a.self, "Coins"), 1); }},
        {"suppressphysics yes", [&](Actors& a) { AddComponent<ZPhysicsComponent>(a.self); },
         [&](Actors& a) { EXPECT_TRUE(a.self->GetComponent<ZPhysicsComponent>()->SuppressPhysics); }},
        {"suppressphysics", [&](Actors& a) { AddComponent<ZPhysicsComponent>(a.self)->SuppressPhysics = true; },
         [&](Actors& a) { EXPECT_TRUE(a.self->GetComponent<ZPhysicsComponent>()->SuppressPhysics); }},
        {"spawn", nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        Actors a = MakeActors();
        // The host lives as long as the test, not the row, so what it counted for the previous row
        // is cleared before the setup runs.
        host.dialogEvents = 0;
        host.checkpoints.clear();
        if (c.setup)
            c.setup(a);
        // The line is carried out before this returns, so the check can read the result at once.
        RunActionNow(ZString(c.line), ZHandle::FromObject(a.self), a.otherHandle);
        if (c.check)
            c.check(a);
        // Comes after the check, which still uses the pointers in the actors; they are dangling
        // from here on.
        DestroyLiveEntities();
    }
    // The subpalette table is shared, and later tests would otherwise still find "Blue" in it.
    ZSpriteSheets::Clear();
}

TEST_F(EngineScriptCommandsTest, HandlerAcceptsItsNamesOnly)
{
    ZArray<ZString> words;
    words.Add(ZString("spawn"));
    // True means that the name is a known command, not that something was done: there is no
    // context entity, no other party and no argument here.
    EXPECT_TRUE(RunEngineScriptCommand(ZHashedString("spawn"), words, ZHandle(), ZHandle()));
    // The name passed in decides, in any case; the word list still says "spawn".
    EXPECT_TRUE(RunEngineScriptCommand(ZHashedString("DELETE"), words, ZHandle(), ZHandle()));
    EXPECT_FALSE(RunEngineScriptCommand(ZHashedString("teleport"), words, ZHandle(), ZHandle()));
}

TEST_F(EngineScriptCommandsTest, RestLooksAtTheOtherPartysCollisionFilter)
{
    // The two filters differ only in bit 0x80. With 0x81 the shadow freezes, with 0x01 it does
    // not. Without another party there is no filter to ask, and it freezes.
    const struct
    {
        bool collisionOther;
        u32 filter;
        bool frozen;
    } cases[] = {{true, 0x81, true}, {true, 0x01, false}, {false, 0, true}};
    for (const auto& c : cases)
    {
        ZEntity* self = Make<ZEntity>(nullptr);
        ZShadowComponent* shadow = AddComponent<ZShadowComponent>(self);
        // Lives on the stack and is reached through a handle, which works because the action runs
        // within this pass of the loop.
        ZCollisionPoint point;
        point.SetFilter(c.filter);
        RunActionNow(ZString("rest"), ZHandle::FromObject(self),
                     c.collisionOther ? ZHandle::FromObject(&point) : ZHandle());
        // Prints the filter on failure, since the rows have no name of their own.
        EXPECT_EQ(shadow->Frozen, c.frozen) << c.filter;
    }
}
