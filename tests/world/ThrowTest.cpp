// The throw and drop informant: launch vectors by mode, facing and
// inheritance, the alias of the thrown entity, saved state, and the price
// that the animation's spawn pays through it.
#include <string>

#include "components/ZAnimComponent.h"
#include "components/ZFacingComponent.h"
#include "core/ZDataFileCache.h"
#include "entity/ZComponentFactory.h"
#include "game/world/AttachmentInformantComponent.h"
#include "game/world/WorldServices.h"
#include "physics/PhysicsWorld.h"

namespace
{
// Checks what a thrower launches and what it pays. SetUp defines a knife with throw vectors and a
// plain item without any, and each test places throwers whose informant is told, or has in its
// definition, which item comes next. The launch tests ask the informant directly through its
// static callbacks, while the cost test runs the animation frame's attachments and looks at what
// the host spawned.
class ThrowTest : public PhysicsWorld
{
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        ZComponentFactoryList().Add(&CreateGameComponent);
        // Normal and Upwards are the vectors for modes 0 and 1. There is no Drop, so mode 2 has
        // nothing to read.
        Define("KnifeItem.zdd", R"(<E><Spatial/><Throw><InitialVelocity Inherit="0.5">
            <Normal><Vector X="120" Y="-60" Z="0"/></Normal><Upwards><Vector X="0" Y="-200"/></Upwards>
            </InitialVelocity></Throw></E>)");
        Define("Plain.zdd", "<E><Spatial/></E>");
        // Makes "Knife" an alias of the file, so items can be named either way.
        ZDataFileCache::GetInstance()->AddName(ZHashedString("Knife"), ZHashedString("KnifeItem.zdd"));
    }

    // A thrower whose "Throw" sequence's one frame spawns the informant's
    // next entity.
    ZEntity* Thrower(const char* facing, const char* extra)
    {
        // The frame's attachment names the "Thrown" template, whose QueryCallback lets the
        // informant supply the entity. The extra text goes in beside the animation and holds the
        // thrower's Throw and Data nodes.
        return Place(std::string("<E><Spatial/><Facing Facing=\"") + facing + "\"/>" +
                         R"(<Sprite Name="Sheet" Sheet="sheet.bmp"/><Anim><AttachTemp Name="Thrown" QueryCallback="true"/>
                <Sequence Name="Throw" Duration="1"><Frame W="8" H="8"><AttachInst Template="Thrown"/></Frame></Sequence></Anim>)" +
                         extra + "</E>",
                     ZVector3(50, 50, 0));
    }
    static AttachmentInformantComponent* Informant(ZEntity* e)
    {
        return e->GetComponent<AttachmentInformantComponent>();
    }
    static bool Spawn(ZEntity* e)
    {
        ZAnimComponent* anim = e->GetComponent<ZAnimComponent>();
        // The checks come first because the code below indexes the first sequence and its first
        // frame.
        if (!anim || anim->GetSequences().Count() == 0 || anim->GetSequences()[0]->frames.Count() == 0)
            return false;
        ZAnimSequence* sequence = anim->GetSequences()[0];
        return anim->RunFrameEvents(sequence, sequence->frames[0]->attachments);
    }
};

TEST_F(ThrowTest, LaunchVectorsByModeFacingAndInheritance)
{
    // Facing left mirrors x, then the inherited share is added: -120 + 0.5 * 10 = -115 and -60 +
    // 0.5 * 4 = -58. With no vector to use, only the share (5, 2) remains.
    struct Case
    {
        const char* item;
        i32 mode;
        const char* facing;
        ZVector3 expected; // the thrower moves at (10, 4)
    } cases[] = {
        {"Knife", 0, "Left", ZVector3(-115, -58, 0)},
        {"Knife", 0, "Right", ZVector3(125, -58, 0)},
        {"Knife", 1, "Right", ZVector3(5, -198, 0)},
        {"Knife", 2, "Right", ZVector3(5, 2, 0)}, // no "Drop": zero, plus the inherited share
        {"KnifeItem.zdd", 0, "Right", ZVector3(125, -58, 0)}, // the name as a file name
        {"Plain", 0, "Right", ZVector3(5, 2, 0)},             // no definition: inherit kept
        {"", 0, "Right", ZVector3(5, 2, 0)},
    };
    for (const Case& c : cases)
    {
        ZEntity* thrower = Thrower(c.facing, "<Throw/>");
        AttachmentInformantComponent* informant = Informant(thrower);
        // Set by hand because the bare Throw node gives none; items without a definition must
        // leave it at this value.
        informant->inherit = 0.5f;
        Spatial(thrower)->Current.Velocity = ZVector3(10, 4, 0);
        informant->SetNextEntity(ZString(c.item), ZHandle(), c.mode);
        // An empty name may have null text, which EXPECT_STREQ does not take as equal to "".
        EXPECT_STREQ(informant->nextEntity.GetText() ? informant->nextEntity.GetText() : "", c.item);
        // Starts at values no case expects, so a component left unwritten fails.
        ZVector3 v(99, 99, 99);
        AttachmentInformantComponent::GetNextEntityVelocity(thrower, nullptr, &v, nullptr, nullptr);
        EXPECT_EQ(v.x, c.expected.x) << c.item << " " << c.mode << " " << c.facing;
        EXPECT_EQ(v.y, c.expected.y) << c.item << " " << c.mode;
        EXPECT_EQ(v.z, c.expected.z);
        ZEntity::Destroy(thrower);
    }
    // Without an informant: nothing to spawn and no velocity.
    ZEntity* bare = Place("<E><Spatial/></E>", ZVector3());
    // Both outputs start filled, so the checks show that the callbacks clear them.
    ZVector3 v(1, 1, 1);
    ZString name("x");
    AttachmentInformantComponent::GetNextEntityVelocity(bare, nullptr, &v, nullptr, nullptr);
    AttachmentInformantComponent::GetNextEntityName(bare, nullptr, &name, nullptr, nullptr);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_TRUE(name.IsEmpty());
}

TEST_F(ThrowTest, DefinitionAndSavedState)
{
    // Of the three costs only the first has both a name and an amount, and it is the one kept.
    ZEntity* thrower = Thrower("Right", R"(<Throw NextEnt="Knife"><Cost Name="Ammo" Cost="2"/><Cost Name="Bombs"/>
        <Cost Cost="5"/></Throw>)");
    AttachmentInformantComponent* informant = Informant(thrower);
    EXPECT_STREQ(informant->nextEntity.GetText(), "Knife");
    EXPECT_EQ(informant->nextVelocity.x, 120.0f);
    EXPECT_EQ(informant->costName, ZHashedString("Ammo"));
    EXPECT_EQ(informant->costAmount, 2);
    EXPECT_EQ(informant->inherit, 0.5f);

    // Mode 1 moves the vector away from the definition's (120, -60) to (0, -200), so the check
    // after restoring cannot pass on the normal throw.
    informant->SetNextEntity(ZString("Knife"), ZHandle(), 1);
    EZNode saved;
    informant->SerializeState(saved);
    // Its own definition names no item, so the name and vector found below must come from the
    // saved node.
    ZEntity* restored = Thrower("Right", "<Throw/>");
    Informant(restored)->Define(saved, true);
    EXPECT_STREQ(Informant(restored)->nextEntity.GetText(), "Knife");
    EXPECT_EQ(Informant(restored)->nextVelocity.y, -200.0f);
}

TEST_F(ThrowTest, TheSpawnPaysTheCost)
{
    struct Case
    {
        int bombs;
        bool spawned;
        int left;
    } cases[] = {{0, false, 0}, {3, true, 2}};
    for (const Case& c : cases)
    {
        // The joined text is a temporary that lives until the whole statement ends, so its c_str()
        // stays valid during the call.
        ZEntity* thrower = Thrower("Left", (R"(<Throw><Cost Name="Bombs" Cost="1"/></Throw>
            <Data><Datum Name="Bombs" Type="Int" Value=")" + std::to_string(c.bombs) + R"("/></Data>)").c_str());
        Informant(thrower)->SetNextEntity(ZString("Knife"), ZHandle(), 0);
        // The host outlives each case, so spawns from the one before would be counted again.
        host.spawnedEntities.Clear();
        // True even with no bombs: the result does not tell whether the price was paid, so the
        // spawned entities are counted.
        ASSERT_TRUE(Spawn(thrower));
        EXPECT_EQ(host.spawnedEntities.Count(), c.spawned ? 1u : 0u) << c.bombs;
        EXPECT_EQ(Count(thrower, "Bombs"), c.left);
        if (c.spawned)
        {
            // The knife's 120 mirrored to the left; the thrower was given no velocity, so nothing
            // is added.
            EXPECT_EQ(Spatial(host.spawnedEntities[0])->Current.Velocity.x, -120.0f);
        }
        ZEntity::Destroy(thrower);
    }
}
} // namespace
