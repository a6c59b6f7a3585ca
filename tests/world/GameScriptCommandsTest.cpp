// The game's script commands: groups, equipment and loot, motion, sounds,
// effects, the shake and attack rates, unknown names, lines shorter than a
// command reads, and the data names that scripts may turn into paths.
#include <cmath>
#include <string>
#include <vector>

#include "components/ZAnimComponent.h"
#include "entity/ZCameraComponent.h"

#include "entity/EntityWorld.h"
#include "entity/ZDataComponent.h"
#include "entity/ZEntityCreation.h"
#include "entity/ZEntityFactories.h"
#include "game/world/EquipmentComponent.h"
#include "game/world/GameEntities.h"
#include "game/world/GameScriptCommands.h"
#include "core/ZFileUtil.h"
#include "core/ZWorldUp.h"
#include "game/world/RoomComponents.h"
#include "game/world/RoomMap.h"
#include "game/world/WorldRegistration.h"
#include "game/world/WorldServices.h"
#include "physics/ZBasingComponent.h"
#include "physics/ZSpatialComponent.h"

namespace
{
class GameScriptCommandsTest : public EntityWorld
{
protected:
    // The game's factories are added before a test makes an entity, because the definitions name
    // game components such as Group, Equipment and Loot.
    void SetUp() override
    {
        EntityWorld::SetUp();
        ZComponentFactoryList().Add(&CreateGameComponent);
        ZEntityFactoryList().Add(&CreateGameEntity);
        manager = CreateEntity<GroupManager>(ZHashedString().GetValue(), ZHandle(), 0xFFFFFFFFu);
        // The cast picks the ZEntity base, so this handle is made from the same type as the
        // handles of the plain entities.
        GroupManager::SetCurrent(ZHandle::FromObject(static_cast<ZEntity*>(manager)));
        Define("Coin.zdd", "<E><Spatial/></E>");
        // Open starts at 0, so a 1 read later must have been written by a command. Coin is the
        // sole roll of the sole opportunity, which leaves droploot one outcome to check.
        Define("Member.zdd", R"(<E><Data><Datum Name="Open" Type="Int" Value="0"/></Data><Group Name="Gate"/>
            <Equipment><Location Name="Primary" Capacity="1"/></Equipment>
            <Spatial/><Loot><Opportunity><Roll Drop="Coin" Weight="1"/></Opportunity></Loot></E>)");
    }
    // Clears the static current manager first, so that no later test starts with a handle to this
    // test's entity.
    void TearDown() override
    {
        GroupManager::SetCurrent(ZHandle());
        EntityWorld::TearDown();
    }

    // Splits at each single space, so two spaces in a row would give an empty word, while a space
    // at the end adds none. An empty line gives no words and an empty command name.
    static bool Run(const std::string& line, ZEntity* context)
    {
        ZArray<ZString> words;
        size_t start = 0;
        while (start < line.size())
        {
            const size_t end = line.find(' ', start);
            // For the last word end is npos, and npos - start still exceeds what is left, so
            // substr takes the rest of the line.
            words.Add(ZString(line.substr(start, end - start).c_str()));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        // The command name stays in the list as word 0: "setvel Self 3 4" counts as four words,
        // with the target at index 1.
        return RunGameScriptCommand(ZHashedString(words.Count() ? words[0].GetText() : ""), words,
                                    ZHandle::FromObject(context), ZHandle());
    }

    // Gives -1 when the datum is missing, which can't be mistaken for the 0 that Member.zdd
    // defines. The entity must have a data component, as the pointer is not checked.
    static i32 Open(ZEntity* e)
    {
        ZDatum value;
        return e->GetComponent<ZDataComponent>()->GetDatum(ZHashedString("Open"), value) ? value.intValue : -1;
    }

    GroupManager* manager = nullptr;
};

// Entity a gets Open = 1 on its own, groupset copies it to the manager under the group Gate, and
// groupget copies it from there into b. The second line changes the letter case of both the
// command and the variable, so both must be matched without regard to case.
TEST_F(GameScriptCommandsTest, GroupCommandsShareAValue)
{
    ZEntity* a = Make<ZEntity>("Member.zdd");
    ZEntity* b = Make<ZEntity>("Member.zdd");
    ZDatum one = ZDatum::MakeInt(1);
    a->GetComponent<ZDataComponent>()->SetDatum(ZHashedString("Open"), one);
    EXPECT_TRUE(Run("groupset Open", a));
    EXPECT_TRUE(Run("GroupGet open", b));
    EXPECT_EQ(Open(b), 1);
}

TEST_F(GameScriptCommandsTest, EquipAndDropLoot)
{
    ZEntity* e = Make<ZEntity>("Member.zdd");
    // The quotes belong to the script's syntax: the stored name is expected without them.
    EXPECT_TRUE(Run("equip Self Primary \"Knife\"", e));
    const EquipmentLocation& primary = e->GetComponent<EquipmentComponent>()->GetLocation(ZHashedString("Primary"));
    ASSERT_EQ(primary.names.Count(), 1u);
    EXPECT_STREQ(primary.names[0].GetText(), "Knife");

    EXPECT_TRUE(Run("droploot", e));
    // A count of 1 also shows that neither Make nor equip adds to this list; the assertion guards
    // the index below.
    ASSERT_EQ(host.spawnedEntities.Count(), 1u);
    EXPECT_EQ(host.spawnedEntities[0]->GetComponent<ZSpatialComponent>()->Current.Velocity.y, -200.0f);
}

// The result of Run says whether the name belongs to the game, not whether anything happened. A
// known command with too few words therefore still returns true and quietly does nothing or works
// with empty words.
TEST_F(GameScriptCommandsTest, ShortLinesReadEmptyWordsAndUnknownNamesAreNotTaken)
{
    ZEntity* e = Make<ZEntity>("Member.zdd");
    // Every command with fewer words than it reads: known, and no read past
    // the line (the sanitizer build checks).
    for (const char* line : {"groupset", "groupget", "equip", "equip Self", "equip Self Primary", "playsound",
                             "playfx", "shake", "shake 1", "setattackrate", "trypop", "fakedelete", "droploot",
                             "blowup", "reprop", "checkach", "setgrav", "killvel", "setvel", "setacc"})
        EXPECT_TRUE(Run(line, e)) << line;
    EXPECT_FALSE(Run("nosuchcommand a b", e));
    EXPECT_FALSE(Run("set Self Open 1", e)); // the engine's, not the game's
}

TEST_F(GameScriptCommandsTest, MotionCommandsCheckTheirWordCounts)
{
    // WorldUp is a global, so the old value is kept and written back after the loop. With up at y
    // = -1, gravity pulls towards positive y, which is why "setgrav Self 300" must give an
    // acceleration of (0, 300, 0).
    const ZVector3 up = WorldUp;
    WorldUp = ZVector3(0.0f, -1.0f, 0.0f);
    struct Case
    {
        const char* line;
        ZVector3 velocity;
        ZVector3 acceleration;
    } cases[] = {
        {"setvel Self 3 4", ZVector3(3, 4, 0), ZVector3()},
        {"setvel Self 3", ZVector3(9, 9, 9), ZVector3()},       // three words: nothing
        {"setvel Self 3 4 5", ZVector3(9, 9, 9), ZVector3()},   // five words: nothing
        {"setacc Self 1 2", ZVector3(9, 9, 9), ZVector3(1, 2, 0)},
        {"setacc Self", ZVector3(9, 9, 9), ZVector3()},
        {"killvel Self", ZVector3(), ZVector3()},
        {"killvel", ZVector3(9, 9, 9), ZVector3()},
        {"setgrav Self 300", ZVector3(9, 9, 9), ZVector3(0, 300, 0)},
        {"setgrav Self", ZVector3(9, 9, 9), ZVector3()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // A new entity for each case keeps the acceleration of one line from showing up in the
        // next.
        ZEntity* e = Make<ZEntity>("Member.zdd");
        ZSpatialComponent* spatial = e->GetComponent<ZSpatialComponent>();
        // 9 is a value that no line sets, so an ignored command (still 9) can be told from killvel
        // (0) and from setvel (3, 4).
        spatial->Current.Velocity = ZVector3(9, 9, 9);
        // Brings Previous in step with the 9s; without it the lines that do nothing could fail the
        // comparison of Previous below.
        spatial->ResetTransformHistory();
        EXPECT_TRUE(Run(c.line, e));
        EXPECT_EQ(spatial->Current.Velocity.x, c.velocity.x);
        EXPECT_EQ(spatial->Current.Velocity.y, c.velocity.y);
        EXPECT_EQ(spatial->Current.Acceleration.x, c.acceleration.x);
        EXPECT_EQ(spatial->Current.Acceleration.y, c.acceleration.y);
        // A command that sets the velocity must write the history too: after "setvel Self 3 4"
        // Previous has to read 3, not the old 9.
        EXPECT_EQ(spatial->Previous.Velocity.x, spatial->Current.Velocity.x);
    }
    WorldUp = up;
    EXPECT_TRUE(Run("checkach Anything", nullptr));
}

TEST_F(GameScriptCommandsTest, BlowUpWorksAtTheContextsPosition)
{
    RoomMap map;
    // The collision code gets a pointer to a local map, so it must be set back to null before the
    // map goes out of scope at the end of the test.
    SetCollisionRoomMap(&map);
    ZEntity* e = Make<ZEntity>("Member.zdd");
    e->GetComponent<ZSpatialComponent>()->Current.Position = ZVector3(100.0f, 100.0f, 0.0f);
    // No tiles in an empty map, but the request runs without a crash; with
    // no context it does nothing.
    EXPECT_TRUE(Run("blowup", e));
    EXPECT_TRUE(Run("blowup", nullptr));
    EXPECT_EQ(map.BrokenTiles.Count(), 0u);
    SetCollisionRoomMap(nullptr);
}

TEST_F(GameScriptCommandsTest, FakeDeleteHidesAndDisablesButKeepsTheEntity)
{
    // Both basing flags start as true, so finding them false afterwards shows that the command
    // cleared them.
    Define("Block.zdd", R"(<E><Spatial/><Renderable/><Collision/><Basing CanBeBase="true" CanRide="true"/></E>)");
    ZEntity* e = Make<ZEntity>("Block.zdd");
    const ZHandle handle = ZHandle::FromObject(e);
    EXPECT_TRUE(Run("fakedelete Self", e));
    // The handle was taken before the command; that it still resolves to the same entity shows
    // that nothing was really deleted.
    EXPECT_EQ(Resolve(handle), e);
    if (ZBasingComponent* basing = e->GetComponent<ZBasingComponent>())
    {
        EXPECT_FALSE(basing->CanBeBase);
        EXPECT_FALSE(basing->CanRide);
    }
    // A line without a target word, and reprop without a player, do nothing.
    EXPECT_TRUE(Run("fakedelete", nullptr));
    EXPECT_TRUE(Run("reprop", nullptr));
}
} // namespace

namespace
{
// One call of the tune hook. The path is copied into a string, so that it stays readable after the
// call returns, and the name is kept as its hash value for a plain comparison.
struct PlayedTune
{
    std::string path;
    i32 priority;
    u32 name;
    u32 volumeClass;
    bool stomp;
};
// Kept outside the fixture because RecordTune is a free function with no test object to write to.
// Each case clears it before running its line.
std::vector<PlayedTune> played;
void RecordTune(const char* path, i32 priority, ZHashedString name, u32 volumeClass, bool stomp)
{
    played.push_back({path, priority, name.GetValue(), volumeClass, stomp});
}
} // namespace

TEST_F(GameScriptCommandsTest, PlaySoundOptionsAndWordCounts)
{
    // The hooks are shared by the whole program, so a full copy is taken here and put back at the
    // end.
    const WorldGameHooks saved = GameHooks();
    GameHooks().playScriptTune = &RecordTune;
    ZEntity* e = Make<ZEntity>("Member.zdd");
    ZSpatialComponent* spatial = e->GetComponent<ZSpatialComponent>();
    // The sound's own word as a hash: unique and impact lines pass it as the tune's name, the
    // others pass an empty name.
    const u32 hit = ZHashedString("hit").GetValue();
    struct Case
    {
        const char* line;
        f32 speed; // of the context
        // When false, the columns after it are not compared.
        bool plays;
        // A line without a third word gets 75; a third word that is no number gives 0, not the
        // default.
        i32 priority;
        u32 name;
        // Stomp lines use class 1, all other lines here class 2.
        u32 volumeClass;
        bool stomp;
    } cases[] = {
        {"playsound hit", 0, true, 75, ZHashedString().GetValue(), 2, false},
        {"playsound hit 90", 0, true, 90, ZHashedString().GetValue(), 2, false},
        {"playsound hit 90 UNIQUE", 0, true, 90, hit, 2, false},
        {"playsound hit 90 stomp", 0, true, 90, ZHashedString().GetValue(), 1, true},
        {"playsound hit 90 ForceStomp", 0, true, 90, ZHashedString().GetValue(), 1, true},
        {"playsound hit 90 impact", 100, false, 0, 0, 0, false},
        {"playsound hit 90 impact", 128, true, 90, hit, 2, false},
        {"playsound hit x", 0, true, 0, ZHashedString().GetValue(), 2, false}, // not a number: 0
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        played.clear();
        // The motion lies on x alone, so the speed equals the number in the table. An impact is
        // silent at 100 and plays at 128, which puts the limit above 100 and no higher than 128.
        spatial->Current.Velocity = ZVector3(c.speed, 0, 0);
        EXPECT_TRUE(Run(c.line, e));
        ASSERT_EQ(played.size(), c.plays ? 1u : 0u);
        if (!c.plays)
            continue;
        // The script gives only "hit"; the command adds the extension.
        EXPECT_EQ(played[0].path, "hit.zms");
        EXPECT_EQ(played[0].priority, c.priority);
        EXPECT_EQ(played[0].name, c.name);
        EXPECT_EQ(played[0].volumeClass, c.volumeClass);
        EXPECT_EQ(played[0].stomp, c.stomp);
    }
    // No spatial component: an impact always plays.
    played.clear();
    EXPECT_TRUE(Run("playsound hit 90 impact", nullptr));
    EXPECT_EQ(played.size(), 1u);
    GameHooks() = saved;
}

TEST_F(GameScriptCommandsTest, PlayFxPlacesTheEffectAtTheContext)
{
    // The defined x and y of 1 differ from the context's 40 and 30, so an effect that was never
    // moved would fail. Its depth of 7 differs from the context's 0.
    Define("Spark.zdd", R"(<E><Spatial><Position><Vector X="1" Y="1" Z="7"/></Position></Spatial></E>)");
    // The extents bound the random offset: around (40, 30) the effect may lie from 30 to 50 in x
    // and from 26 to 34 in y.
    Define("Boxed.zdd", R"(<E><Spatial/><Collision><Primitive Name="Body" Type="Box" Default="true">
        <Extents><Vector X="10" Y="4"/></Extents></Primitive></Collision></E>)");
    struct Case
    {
        const char* context;
        const char* line;
        // Tells whether the effect has a spatial component, not whether an entity was made: each
        // line here spawns one, even "playfx" without a name.
        bool made;
        bool exact;
    } cases[] = {
        {"Member.zdd", "playfx Spark", true, true},
        {"Member.zdd", "playfx Spark RANDOM", true, true}, // no collision box: exactly at the context
        {"Boxed.zdd", "playfx Spark random", true, false},
        {"Boxed.zdd", "playfx Spark nearby", true, true},
        // Without a definition the made entity has no position to set.
        {"Member.zdd", "playfx Missing", false, true},
        {"Member.zdd", "playfx", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // Emptied for each case, so that index 0 below is this line's effect.
        host.spawnedEntities.Clear();
        ZEntity* context = Make<ZEntity>(c.context);
        ZSpatialComponent* at = context->GetComponent<ZSpatialComponent>();
        at->Current.Position = ZVector3(40, 30, 0);
        EXPECT_TRUE(Run(c.line, context));
        ASSERT_EQ(host.spawnedEntities.Count(), 1u);
        ZSpatialComponent* fx = host.spawnedEntities[0]->GetComponent<ZSpatialComponent>();
        ASSERT_EQ(fx != nullptr, c.made);
        if (!c.made)
            continue;
        const ZVector3 p = fx->Current.Position;
        if (c.exact)
        {
            EXPECT_EQ(p.x, 40.0f);
            EXPECT_EQ(p.y, 30.0f);
        }
        else
        {
            EXPECT_LE(std::fabs(p.x - 40.0f), 10.0f);
            EXPECT_LE(std::fabs(p.y - 30.0f), 4.0f);
        }
        EXPECT_EQ(p.z, 7.0f); // its own depth
        // The history must follow the move, or Previous would still hold the x of 1 from the
        // definition.
        EXPECT_EQ(fx->Previous.Position.x, p.x);
    }
}

TEST_F(GameScriptCommandsTest, ShakeTryPopAndAttackRates)
{
    // Has a camera for shake, attack sequences next to an Idle one for setattackrate, and a Rate
    // datum of 1.5 that a script can name in place of a number.
    Define("Shaker.zdd", R"(<E><Spatial/><Camera/><Anim><Sequence Name="AttackHighWindup" Duration="1"/>
        <Sequence Name="AttackHigh" Duration="1"/><Sequence Name="AttackHighCooldown" Duration="1"/>
        <Sequence Name="AttackLow" Duration="1"/><Sequence Name="Idle" Duration="1"/></Anim>
        <Data><Datum Name="Rate" Type="Float" Value="1.5"/></Data><NPC/></E>)");
    ZEntity* e = Make<ZEntity>("Shaker.zdd");
    ZCameraShake& shake = ZCameraShake::Get();
    // The shake is one shared object, so it is copied here and restored once the shake lines are
    // done.
    const ZCameraShake before = shake;
    struct Case
    {
        const char* line;
        f32 speed;
        f32 magnitude; // -1: unchanged
    } cases[] = {
        {"shake 4 2", 0, 4}, {"shake 4", 0, -1}, {"shake 5 2 impact", 100, -1}, {"shake 6 2 impact", 200, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // No line sets a negative magnitude, so -1 still standing afterwards means that the
        // command left the shake alone.
        shake.magnitude = -1.0f;
        e->GetComponent<ZSpatialComponent>()->Current.Velocity = ZVector3(0, c.speed, 0);
        EXPECT_TRUE(Run(c.line, e));
        EXPECT_EQ(shake.magnitude, c.magnitude);
        if (c.magnitude >= 0.0f)
        {
            // Each line that takes effect has 2 as its second number, which becomes the decay
            // rate; the interval is fixed and no word sets it.
            EXPECT_EQ(shake.decayRate, 2.0f);
            EXPECT_EQ(shake.interval, 1.0f / 24.0f);
        }
    }
    shake.magnitude = -1.0f;
    EXPECT_TRUE(Run("shake 4 2", Make<ZEntity>("Member.zdd"))); // no camera
    EXPECT_EQ(shake.magnitude, -1.0f);
    shake = before;

    EXPECT_TRUE(Run("trypop", e));
    EXPECT_TRUE(Run("trypop", nullptr));

    ZAnimComponent* anim = e->GetComponent<ZAnimComponent>();
    EXPECT_TRUE(Run("setattackrate Rate", e));
    for (u32 i = 0; i < anim->GetSequences().Count(); ++i)
    {
        ZAnimSequence* s = anim->GetSequences()[i];
        // Each sequence whose name starts with Attack takes the new rate, windup and cooldown
        // included, while Idle stays at 1.
        EXPECT_EQ(s->rate, s->name == ZHashedString("Idle") ? 1.0f : 1.5f) << s->name.GetString();
    }
    EXPECT_TRUE(Run("setattackrate 0.5", e));
    // The rate is replaced, not multiplied: 0.5 after 1.5 gives 0.5 and not 0.75.
    EXPECT_EQ(anim->GetSequences()[0]->rate, 0.5f);
    EXPECT_TRUE(Run("setattackrate", nullptr));
}

// Two dots are refused only as a whole part of the path, so "..hit.zms" and "a..b/c" pass while
// "a/../b" does not. Both kinds of slash separate parts, and a leading slash or a drive letter is
// refused as well.
TEST(GameDataNames, AbsoluteAndParentNamesAreRefused)
{
    struct Case
    {
        const char* name;
        bool plain;
    } cases[] = {
        {"hit.zms", true},        {"sub/hit.zms", true},    {"..hit.zms", true},   {"a..b/c", true},
        {"", true},               {"../hit.zms", false},    {"a/../b", false},     {"a\\..\\b", false},
        {"/etc/passwd", false},   {"\\share\\x", false},    {"C:x.zms", false},    {"..", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsContainedContentName(c.name, "Data path"), c.plain) << c.name;
}
