// Animation frame attachments: hard-attached instances across frames, free
// instances once per listing and mirrored, the cost hook, the placement
// sweep, the owner's destruction, missing components, and the handler
// chain of spawned entities.
#include <string>

#include "components/ComponentWorld.h"
#include "core/ZDataFileCache.h"

namespace
{
// Checks what an animation frame does with the attachments it lists, by running the events of
// chosen frames and looking at the entities that appear. An owner is generated from short item
// texts, its templates name small definitions registered in the file cache, and the results are
// read from the owner's instance list, the host's list of spawned entities and the count of live
// ones. Held instances stay in the first list by handle, while free ones are passed to the host,
// so a test looks for each kind in its own place.
class AnimAttachmentsTest : public ComponentWorld
{
protected:
    void SetUp() override
    {
        ComponentWorld::SetUp();
        Define("Blade.zdd", "<E><Spatial/><Basing/><Attachment/><Facing/></E>");
        Define("Puff.zdd", R"(<E><Spatial><Position><Vector Z="5"/></Position></Spatial><Facing/><Delete/></E>)");
        Define("Shot.zdd", R"(<E><Spatial/><Collision><Primitive Type="Box" Default="true">
                              <Extents><Vector X="2" Y="2"/></Extents></Primitive></Collision></E>)");
        Define("Bare.zdd", "<E/>");
        Define("Loose.zdd", "<E><Spatial/></E>");
        // A template finds its definition by name through this cache, so each name is tied to its
        // file here. Owner also lists "Nowhere", which is left out on purpose to stand for a name
        // that cannot be found.
        ZDataFileCache* cache = ZDataFileCache::GetInstance();
        for (const char* name : {"Blade", "Puff", "Shot", "Bare", "Loose"})
            cache->AddName(ZHashedString(name), ZHashedString((std::string(name) + ".zdd").c_str()));
    }

    // An owner at (100, 50) facing as given, whose "Act" sequence has one
    // frame per entry of frames: each entry lists "Template:x:y" items
    // separated by spaces (an empty entry lists nothing).
    ZEntity* Owner(const char* facing, std::initializer_list<const char*> frames, const std::string& extra = "")
    {
        // Every owner gets all the templates, whether its frames use them or not. Blade and Bare
        // are hard-attached, and the others are spawned free.
        std::string anim = "<Anim>";
        for (const char* t : {"Blade", "Puff", "Shot", "Bare", "Loose", "Nowhere"})
            anim += std::string("<AttachTemp Name=\"") + t + "\" AutoSpawn=\"" + t + "\" HardAttach=\"" +
                    (std::string(t) == "Blade" || std::string(t) == "Bare" ? "true" : "false") + "\"/>";
        anim += R"(<Sequence Name="Act" Duration="1" StartPlaying="True">)";
        for (const char* frame : frames)
        {
            anim += R"(<Frame W="8" H="8">)";
            std::string items = frame;
            size_t at = 0;
            // Splits at single spaces, then at two colons. In "Puff:16:0 Blade:16:0" the first
            // space is at 9, the colons are at 4 and 7, and so X is "16" and Y is "0"; the next
            // item starts at 10. After the last item, at is one past the size and the loop ends.
            // An item without both colons would be cut wrongly.
            while (at < items.size())
            {
                size_t end = items.find(' ', at);
                if (end == std::string::npos)
                    end = items.size();
                const std::string item = items.substr(at, end - at);
                const size_t a = item.find(':'), b = item.find(':', a + 1);
                anim += "<AttachInst Template=\"" + item.substr(0, a) + "\"><Location><Vector X=\"" +
                        item.substr(a + 1, b - a - 1) + "\" Y=\"" + item.substr(b + 1) + "\"/></Location></AttachInst>";
                at = end + 1;
            }
            anim += "</Frame>";
        }
        anim += "</Sequence></Anim>";
        return Entity(std::string("<E>") + kSprite +
                      R"(<Spatial><Position><Vector X="100" Y="50"/></Position></Spatial><Basing/>)" +
                      "<Facing Facing=\"" + facing + "\"/>" + anim + extra + "</E>");
    }

    static ZAnimComponent* Anim(ZEntity* e) { return e->GetComponent<ZAnimComponent>(); }

    // Runs the events of frame i of the owner's sequence.
    static bool Frame(ZEntity* owner, u32 i)
    {
        // Frames can be run in whatever order a test wants, because this skips playback and its
        // timing. It takes the first sequence, so the sequence's name does not matter.
        ZAnimSequence* sequence = Anim(owner)->GetSequences()[0];
        return Anim(owner)->RunFrameEvents(sequence, sequence->frames[i]->attachments);
    }

    static ZEntity* Instance(ZEntity* owner, u32 i)
    {
        // Goes through the handle table, so an instance that has been destroyed comes back as null
        // instead of a dangling pointer.
        return DynamicCast<ZEntity>(ZHandleTable::GetInstance()->Resolve(Anim(owner)->attachmentInstances[i].instance));
    }
    static ZVector3 Position(ZEntity* e) { return e->GetComponent<ZSpatialComponent>()->Current.Position; }
    static u32 Live() { return ZEntity::LiveEntities.Count(); }
};

// The cost hook is a plain function and has no object to keep settings in, so the test sets the
// price here before it runs a frame.
f32 costAmount = 0.0f;
bool ManaCost(void* owner, void* sequence, void* name, void* amount, void*)
{
    *static_cast<ZHashedString*>(name) = ZHashedString("Mana");
    *static_cast<f32*>(amount) = costAmount;
    // Returned whether or not there is something to pay: the result does not refuse the spawn, and
    // the caller settles the cost from the name and amount written above.
    return false;
}
} // namespace

TEST_F(AnimAttachmentsTest, HardAttachedInstanceLivesWhileItsFramesShow)
{
    ZEntity* owner = Owner("Right", {"", "Blade:10:0", "Blade:10:0", "Blade:14:-2", ""});
    // Counted after the owner exists, so the differences below are attachments alone.
    const u32 before = Live();
    ASSERT_TRUE(Frame(owner, 0));
    EXPECT_EQ(Live(), before);
    ASSERT_TRUE(Frame(owner, 1));
    EXPECT_EQ(Live(), before + 1);
    ZEntity* blade = Instance(owner, 0);
    ASSERT_NE(blade, nullptr);
    ZBasingComponent* basing = blade->GetComponent<ZBasingComponent>();
    EXPECT_EQ(basing->Base, owner);
    EXPECT_TRUE(basing->HardAttach);
    EXPECT_EQ(basing->BaseOffset.x, 10.0f);
    EXPECT_EQ(Position(blade).x, 110.0f);
    EXPECT_TRUE(host.spawnedEntities.Count() == 0); // hard-attached ones are not the game's

    ASSERT_TRUE(Frame(owner, 2));
    EXPECT_EQ(Live(), before + 1);
    // The same entity as before, not a replacement: a name listed in consecutive frames keeps its
    // instance, and a changed location only moves the offset, from 10 to 14 in the next frame.
    EXPECT_EQ(Instance(owner, 0), blade);
    ASSERT_TRUE(Frame(owner, 3));
    EXPECT_EQ(Instance(owner, 0), blade);
    EXPECT_EQ(basing->BaseOffset.x, 14.0f);
    EXPECT_EQ(basing->BaseOffset.y, -2.0f);
    EXPECT_EQ(Anim(owner)->attachmentInstances[0].location.y, -2.0f);
    ASSERT_TRUE(Frame(owner, 4));
    EXPECT_EQ(Live(), before);
    EXPECT_EQ(Anim(owner)->attachmentInstances.Count(), 0u);

    // Played through: the frames' events run as the sequence passes them.
    Anim(owner)->Update(0.3f);
    EXPECT_EQ(Live(), before + 1);
    // Five even frames over a duration of 1 last 0.2 each: 0.3 falls in frame 1, which lists the
    // blade, and 0.3 + 0.6 = 0.9 falls in frame 4, which lists nothing, so the blade is gone
    // again.
    Anim(owner)->Update(0.6f);
    EXPECT_EQ(Live(), before);
}

TEST_F(AnimAttachmentsTest, FreeInstancesOncePerListingAndMirrored)
{
    // The owner stands at 100 and the offset is 16: facing right gives 100 + 16 = 116, facing left
    // mirrors it to 100 - 16 = 84.
    const struct
    {
        const char* facing;
        f32 puffX, bladeX;
    } cases[] = {{"Right", 116.0f, 116.0f}, {"Left", 84.0f, 84.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.facing);
        // Both rows share one host, so its list is emptied to let the counts start from 0.
        host.spawnedEntities.Clear();
        ZEntity* owner = Owner(c.facing, {"Puff:16:0 Blade:16:0", "Puff:16:0 Blade:16:0", "", "Puff:16:0"});
        ASSERT_TRUE(Frame(owner, 0));
        ASSERT_EQ(host.spawnedEntities.Count(), 1u);
        ZEntity* puff = host.spawnedEntities[0];
        EXPECT_EQ(Position(puff).x, c.puffX);
        EXPECT_EQ(Position(puff).y, 50.0f);
        EXPECT_EQ(Position(puff).z, 5.0f); // its own depth
        EXPECT_EQ(puff->GetComponent<ZFacingComponent>()->facing, owner->GetComponent<ZFacingComponent>()->facing);
        EXPECT_TRUE(Anim(owner)->attachmentInstances[0].instance.GetId() == 0); // forgotten once made
        // The held one keeps its offset and is placed by its attachment.
        ZEntity* blade = Instance(owner, 1);
        ASSERT_NE(blade, nullptr);
        EXPECT_EQ(blade->GetComponent<ZBasingComponent>()->BaseOffset.x, 16.0f);
        EXPECT_EQ(Position(blade).x, c.bladeX);

        // The puff's entry keeps its place in the instance list although its handle is cleared,
        // and that entry stops a second puff while the name stays listed. Frame 2 lists nothing
        // and ends the listing, so frame 3 makes a new one.
        ASSERT_TRUE(Frame(owner, 1));
        EXPECT_EQ(host.spawnedEntities.Count(), 1u);
        ASSERT_TRUE(Frame(owner, 2));
        EXPECT_NE(DynamicCast<ZEntity>(ZHandleTable::GetInstance()->Resolve(ZHandle::FromObject(puff))), nullptr);
        ASSERT_TRUE(Frame(owner, 3));
        EXPECT_EQ(host.spawnedEntities.Count(), 2u);
    }
}

TEST_F(AnimAttachmentsTest, CostHookPaysOrRefuses)
{
    ZEntity* owner = Owner("Right", {"Puff:0:0", ""}, R"(<Data><Datum Name="Mana" Type="Int" Value="3"/></Data>)");
    Anim(owner)->CostQuery.function = &ManaCost;
    costAmount = 2.0f;
    ASSERT_TRUE(Frame(owner, 0));
    // 3 - 2 leaves 1, which is too little for the next puff at the same price.
    EXPECT_EQ(Count(owner, "Mana"), 1);
    EXPECT_EQ(host.spawnedEntities.Count(), 1u);
    // The empty frame in between ends the listing; without it the second run of frame 0 would
    // spawn nothing for that reason, and the refusal would go untested.
    ASSERT_TRUE(Frame(owner, 1));
    ASSERT_TRUE(Frame(owner, 0));
    EXPECT_EQ(Count(owner, "Mana"), 1);
    EXPECT_EQ(host.spawnedEntities.Count(), 1u);
    // Refused, the name stays listed: the next frame listing it does not try again.
    EXPECT_EQ(Anim(owner)->attachmentInstances.Count(), 1u);
    // No amount: free.
    costAmount = 0.0f;
    ASSERT_TRUE(Frame(owner, 1));
    ASSERT_TRUE(Frame(owner, 0));
    EXPECT_EQ(host.spawnedEntities.Count(), 2u);
    EXPECT_EQ(Count(owner, "Mana"), 1);
}

TEST_F(AnimAttachmentsTest, PlacementSweepStopsAtTheFirstContact)
{
    // Extents are half sizes: an obstacle at 110 with extent 1 begins at 109, and a shot with
    // extent 2 touches it when its centre is at 107. The range down to 106 allows the sweep to
    // stop a little short. An object that does not block stops the shot as well.
    const struct
    {
        const char* what;
        const char* obstacle; // null: none
        f32 lowest, highest;  // where the shot's x ends
    } cases[] = {
        {"open path", nullptr, 130.0f, 130.0f},
        {"wall", "True", 106.0f, 107.0f},
        {"touch-only object", "False", 106.0f, 107.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        host.spawnedEntities.Clear();
        ZEntity* obstacle = nullptr;
        if (c.obstacle)
            obstacle = Entity(std::string(R"(<E><Spatial><Position><Vector X="110" Y="50"/></Position></Spatial>
                <Collision Blocker=")") + c.obstacle + R"("><Primitive Type="Box" Default="true">
                <Extents><Vector X="1" Y="20"/></Extents></Primitive></Collision></E>)");
        // The owner needs a collision component of its own, since a shot from an owner without one
        // is placed with no sweep.
        ZEntity* owner = Owner("Right", {"Shot:30:0"}, R"(<Collision><Primitive Type="Box" Default="true">
            <Extents><Vector X="4" Y="4"/></Extents></Primitive></Collision>)");
        ASSERT_TRUE(Frame(owner, 0));
        ASSERT_EQ(host.spawnedEntities.Count(), 1u);
        const ZVector3 at = Position(host.spawnedEntities[0]);
        EXPECT_GE(at.x, c.lowest);
        EXPECT_LE(at.x, c.highest);
        EXPECT_FLOAT_EQ(at.y, 50.0f);
        // Cleared after each row, so that no leftover box stands in the path of the next row's
        // shot. The open path has no obstacle, hence the null check.
        for (ZEntity* e : {owner, obstacle, host.spawnedEntities[0]})
            if (e)
                ZEntity::Destroy(e);
    }
}

TEST_F(AnimAttachmentsTest, OwnersDestructionTakesOnlyHeldInstances)
{
    ZEntity* owner = Owner("Right", {"Puff:8:0 Blade:8:0"});
    ASSERT_TRUE(Frame(owner, 0));
    // Taken from the host's list, since the owner forgets a free instance once it is made. The
    // blade is the second item listed, so its handle is at index 1.
    const ZHandle puff = ZHandle::FromObject(host.spawnedEntities[0]);
    const ZHandle blade = Anim(owner)->attachmentInstances[1].instance;
    // Shows that the handle was good beforehand; otherwise the null after the destruction would
    // prove nothing.
    ASSERT_NE(ZHandleTable::GetInstance()->Resolve(blade), nullptr);
    ZEntity::Destroy(owner);
    EXPECT_EQ(ZHandleTable::GetInstance()->Resolve(blade), nullptr);
    EXPECT_NE(ZHandleTable::GetInstance()->Resolve(puff), nullptr);
}

TEST_F(AnimAttachmentsTest, MissingComponentsSkipTheirSteps)
{
    // Hard-attached without basing or position; free without collision;
    // a name the table lacks.
    ZEntity* owner = Owner("Left", {"Bare:4:0 Loose:6:1 Shot:30:0 Nowhere:1:1"});
    const u32 before = Live();
    ASSERT_TRUE(Frame(owner, 0));
    // Three of the four names make an entity. The unknown one makes none but still gets an entry,
    // which is why the list below has four.
    EXPECT_EQ(Live(), before + 3);
    EXPECT_EQ(Anim(owner)->attachmentInstances.Count(), 4u);
    ZEntity* bare = Instance(owner, 0);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetComponent<ZBasingComponent>(), nullptr);
    // Bare is hard-attached and so not in the host's list, which puts Loose first and Shot second.
    // Facing left, Loose lands at 100 - 6 = 94 and 50 + 1 = 51, though it has no facing component
    // itself.
    ZEntity* loose = host.spawnedEntities[0];
    EXPECT_EQ(Position(loose).x, 94.0f);
    EXPECT_EQ(Position(loose).y, 51.0f);
    // The owner has no collision: the shot is not swept, and stays where placed.
    EXPECT_EQ(Position(host.spawnedEntities[1]).x, 70.0f);

    // An owner without a spatial component places nothing.
    ZEntity* nowhere = Entity(std::string("<E>") + kSprite +
                              R"(<Anim><AttachTemp Name="Loose" AutoSpawn="Loose"/><Sequence Name="A"><Frame W="8" H="8">
                              <AttachInst Template="Loose"><Location><Vector X="3" Y="3"/></Location></AttachInst>
                              </Frame></Sequence></Anim></E>)");
    ASSERT_TRUE(Frame(nowhere, 0));
    // The third entry, as the list was not cleared. With no owner position to start from, the
    // offset of 3 is not applied either, and the entity stays at 0.
    EXPECT_EQ(Position(host.spawnedEntities[2]).x, 0.0f);
    ZEntity::Destroy(nowhere);
}

TEST_F(AnimAttachmentsTest, HandlerChainNamesTheFirstSpawner)
{
    // The shooter has no handler; its bolt and the bolt's spark have one.
    Define("Spark.zdd", "<E><Handler/></E>");
    Define("Bolt.zdd", std::string("<E><Handler/>" + std::string(kSprite) +
                                   R"(<Anim><AttachTemp Name="Spark" AutoSpawn="Spark"/>
                                   <Sequence Name="Fly"><Frame W="8" H="8"><AttachInst Template="Spark"/></Frame>
                                   </Sequence></Anim></E>)")
                           .c_str());
    ZDataFileCache::GetInstance()->AddName(ZHashedString("Spark"), ZHashedString("Spark.zdd"));
    ZDataFileCache::GetInstance()->AddName(ZHashedString("Bolt"), ZHashedString("Bolt.zdd"));
    ZEntity* shooter = Entity(std::string("<E>") + kSprite +
                              R"(<Anim><AttachTemp Name="Bolt" AutoSpawn="Bolt"/><Sequence Name="Fire">
                              <Frame W="8" H="8"><AttachInst Template="Bolt"/></Frame></Sequence></Anim></E>)");
    ASSERT_TRUE(Frame(shooter, 0));
    ASSERT_EQ(host.spawnedEntities.Count(), 1u);
    ZEntity* bolt = host.spawnedEntities[0];
    // The shooter has no handler to pass on, so the bolt's handler points to the shooter itself.
    EXPECT_EQ(bolt->GetComponent<ZHandlerComponent>()->GetTarget().GetId(), ZHandle::FromObject(shooter).GetId());
    ASSERT_TRUE(Frame(bolt, 0));
    ASSERT_EQ(host.spawnedEntities.Count(), 2u);
    ZEntity* spark = host.spawnedEntities[1];
    // The bolt does have a handler, so the spark takes over the bolt's target and not the bolt:
    // however long the chain of handlers, the link leads back to the entity that began it.
    EXPECT_EQ(spark->GetComponent<ZHandlerComponent>()->GetTarget().GetId(), ZHandle::FromObject(shooter).GetId());
}
