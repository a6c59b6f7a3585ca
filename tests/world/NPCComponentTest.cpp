// Townsfolk: the palette row their GUID picks through "initnpc", the
// shared shader's life, and the walk decisions, on entities made from
// definition texts with the game's components and commands registered.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "components/ZAnimComponent.h"
#include "components/ZSpriteComponent.h"
#include "core/ZTickManager.h"
#include "entity/EntityWorld.h"
#include "entity/ZScriptHandlers.h"
#include "game/world/GameScriptCommands.h"
#include "game/world/NPCComponent.h"
#include "game/world/WorldServices.h"
#include "physics/ZSpatialComponent.h"
#include "render/ZBitmap.h"
#include "render/ZSpriteDrawable.h"

namespace
{
// The display's side, counted.
i32 sharedShaders = 0;
// The constructor and destructor keep sharedShaders equal to the number of objects alive. A test
// can therefore see both that the NPCs share one shader and that it is deleted with the last of
// them.
class CountedShared : public ZSharedShader
{
public:
    CountedShared() { ++sharedShaders; }
    ~CountedShared() override { --sharedShaders; }
};
class Block : public ZShaderParamBlock
{
public:
    explicit Block(ZSharedShader* shared) : ZShaderParamBlock(shared) {}
    // Same shape as NPCComponent::colors, three colours of four floats, so the tests can compare
    // the two with one memcmp.
    f32 colors[3][4] = {};
};
ZSharedShader* MakeShared()
{
    return new CountedShared();
}
ZShaderParamBlock* MakeBlock(ZSharedShader* shared)
{
    return new Block(shared);
}
// The cast holds because MakeBlock is the only palette maker the fixture installs. The size comes
// from Block::colors, 3 * 4 * 4 = 48 bytes; the colors parameter is really a pointer, and its
// sizeof would copy too little.
void SetColors(ZShaderParamBlock* block, const f32 colors[3][4])
{
    std::memcpy(static_cast<Block*>(block)->colors, colors, sizeof(Block::colors));
}

// Row r of the palettes: (r*40+i*10, 100+i, 200-r) for i = 0, 1, 2.
constexpr i32 kRows = 5;

// The tests leave components out by index, so the order matters: 0 is the position, 1 the
// animation, 2 the dialog provider, 3 the sprite. The X of 100.3 is deliberately not whole,
// otherwise a snap to a whole pixel would not show.
const char* const kParts[] = {
    R"(<Spatial><Position><Vector X="100.3" Y="50"/></Position></Spatial>)",
    (R"(<Anim><Sequence Name="Idle" Duration="1"><Frame X="0" Y="0" W="8" H="8"/></Sequence>)"
     R"(<Sequence Name="Walk" Duration="1"><Frame X="0" Y="0" W="8" H="8"/></Sequence></Anim>)"),
    R"(<DialogProvider Name="Talk"/>)",
    R"(<Renderable/><Sprite Name="NpcSheet" Sheet="NpcSheet.bmp"/>)",
};

class NPCTest : public EntityWorld
{
protected:
    void SetUp() override
    {
        EntityWorld::SetUp();
        ZComponentFactoryList().Add(&CreateGameComponent);
        RegisterScriptCommandHandler(&RunGameScriptCommand);
        // A reference to state shared by the whole program: the assignments below take effect for
        // every NPC made afterwards, until TearDown puts a default value back.
        NPCDisplayHooks& hooks = GetNPCDisplayHooks();
        hooks.makeSharedShader = &MakeShared;
        hooks.makePalette = &MakeBlock;
        hooks.setColors = &SetColors;
        ZBitmap palettes;
        ASSERT_TRUE(palettes.CreateDIB(3, kRows, 3, 24));
        // Each pixel is packed as 0xAARRGGBB. Row 2, pixel 1 gives red 2*40+10 = 90, green 101,
        // blue 198. The largest red is 4*40+20 = 180, so with five rows no channel spills into its
        // neighbour; a red above 255 would start with the eighth row.
        for (i32 r = 0; r < kRows; ++r)
            for (i32 i = 0; i < 3; ++i)
                palettes.SetPixel(i, r, 0xFF000000u | (static_cast<u32>(r * 40 + i * 10) << 16) |
                                            (static_cast<u32>(100 + i) << 8) | static_cast<u32>(200 - r));
        ASSERT_TRUE(palettes.SaveBMP((folder + "/" + NPCComponent::kPalettesFile).c_str()));
        ZBitmap sheet;
        ASSERT_TRUE(sheet.CreateDIB(8, 8, 3, 24));
        ASSERT_TRUE(sheet.SaveBMP((folder + "/NpcSheet.bmp").c_str()));
    }
    void TearDown() override
    {
        EntityWorld::TearDown();
        // Drops the pointers to this file's functions, so the hooks do not carry over into tests
        // outside this fixture.
        GetNPCDisplayHooks() = NPCDisplayHooks();
    }

    // An NPC made from parts (all by default), its NPC keys and its own
    // children (a GUID, a script).
    ZEntity* MakeNPC(const std::string& npcKeys = "", const std::string& extra = "",
                     std::vector<const char*> parts = {kParts[0], kParts[1], kParts[2], kParts[3]})
    {
        // With npcKeys WalkSpeed="12" the text ends in <NPC WalkSpeed="12"/></E>; extra goes in as
        // a sibling after the NPC element, not inside it.
        std::string text = "<E>";
        for (const char* p : parts)
            text += p;
        text += "<NPC " + npcKeys + "/>" + extra + "</E>";
        // The counter gives each definition its own name, Npc1.zdd, Npc2.zdd and so on, so a
        // second NPC in the same test never reuses the text of the first.
        const std::string name = "Npc" + std::to_string(++made) + ".zdd";
        Define(name.c_str(), text.c_str());
        return Make<ZEntity>(name.c_str());
    }

    // Npc passes a null entity through, so a failed MakeNPC ends in the caller's ASSERT_NE.
    // Spatial has no such check and needs a live entity.
    static NPCComponent* Npc(ZEntity* e) { return e ? e->GetComponent<NPCComponent>() : nullptr; }
    static ZSpatialComponent* Spatial(ZEntity* e) { return e->GetComponent<ZSpatialComponent>(); }

    // The x velocities after each of n decisions (each step forces one).
    static std::vector<f32> Decisions(NPCComponent* npc, i32 n)
    {
        std::vector<f32> out;
        for (i32 i = 0; i < n; ++i)
        {
            // From 0 a step of 0.01 takes the timer below zero, which forces a decision whatever
            // waiting time the last one drew.
            npc->stateTimer = 0.0f;
            npc->Tick(0.01f, ZTickable::kPhaseFixed);
            out.push_back(Spatial(npc->GetOwner())->Current.Velocity.x);
        }
        return out;
    }

    int made = 0;
};

// Runs 0 and 1 share a GUID but use different command words, so they must agree in row, colours
// and walk. Run 2 changes the GUID. Only its walk is compared, since with five rows two GUIDs may
// well share one.
TEST_F(NPCTest, InitNpcPicksTheSameRowAndWalkForTheSameGUID)
{
    // "trypop" is the same command.
    const auto script = [](const char* word) {
        return std::string(R"(<Script><OnFullyLoaded><Action Text=")") + word + R"("/></OnFullyLoaded></Script>)";
    };
    struct Seen
    {
        i32 row;
        f32 colors[3][4];
        std::vector<f32> walk;
    };
    std::vector<Seen> seen;
    const char* const runs[][2] = {{"5e7a", "initnpc"}, {"5e7a", "trypop"}, {"1234", "initnpc"}};
    for (const auto& run : runs)
    {
        const char* guid = run[0];
        ZEntity* e = MakeNPC("", std::string(R"(<GUID GUID=")") + guid + R"("/>)" + script(run[1]));
        NPCComponent* npc = Npc(e);
        ASSERT_NE(npc, nullptr);
        // A row of -1 means none was picked. The test stops here because the expected colours
        // below are computed from the row.
        ASSERT_GE(npc->paletteRow, 0) << guid;
        ASSERT_LT(npc->paletteRow, kRows);
        const i32 r = npc->paletteRow;
        for (i32 i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(npc->colors[i][0], (r * 40 + i * 10) / 255.0f, 1e-5f);
            EXPECT_NEAR(npc->colors[i][1], (100 + i) / 255.0f, 1e-5f);
            EXPECT_NEAR(npc->colors[i][2], (200 - r) / 255.0f, 1e-5f);
            EXPECT_EQ(npc->colors[i][3], 1.0f);
        }
        // The sprite draws through the NPC's block, which holds the colours.
        Block* block = static_cast<Block*>(npc->GetPalette());
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(std::memcmp(block->colors, npc->colors, sizeof(block->colors)), 0);
        ZSpriteComponent* sprite = e->GetComponent<ZSpriteComponent>();
        ASSERT_NE(sprite->GetDrawable(), nullptr);
        EXPECT_EQ(sprite->GetDrawable()->shader, block);
        // The NPC starts out standing, so 12 decisions alternate six starts and six stops. The
        // signs of the six starts are what tells one walk from another.
        Seen s{r, {}, Decisions(npc, 12)};
        std::memcpy(s.colors, npc->colors, sizeof(s.colors));
        seen.push_back(s);
        DestroyLiveEntities();
    }
    EXPECT_EQ(seen[0].row, seen[1].row);
    EXPECT_EQ(std::memcmp(seen[0].colors, seen[1].colors, sizeof(seen[0].colors)), 0);
    EXPECT_EQ(seen[0].walk, seen[1].walk);
    // Another GUID draws another sequence.
    EXPECT_NE(seen[0].walk, seen[2].walk);
}

// Each case lacks one thing the palette choice needs: the command, the sprite or the animation.
// The row must then stay -1 and the colours black with full alpha.
TEST_F(NPCTest, WithoutInitNpcOrItsComponentsTheColoursStayBlack)
{
    struct Case
    {
        const char* what;
        std::string extra;
        std::vector<const char*> parts;
    } cases[] = {
        {"no initnpc", R"(<GUID GUID="77"/>)", {kParts[0], kParts[1], kParts[2], kParts[3]}},
        {"initnpc without a sprite", R"(<GUID GUID="77"/><Script><OnFullyLoaded><Action Text="initnpc"/></OnFullyLoaded></Script>)",
         {kParts[0], kParts[1], kParts[2]}},
        {"initnpc without an animation", R"(<GUID GUID="77"/><Script><OnFullyLoaded><Action Text="initnpc"/></OnFullyLoaded></Script>)",
         {kParts[0], kParts[2], kParts[3]}},
    };
    for (const Case& c : cases)
    {
        ZEntity* e = MakeNPC("", c.extra, c.parts);
        NPCComponent* npc = Npc(e);
        ASSERT_NE(npc, nullptr) << c.what;
        EXPECT_EQ(npc->paletteRow, -1) << c.what;
        for (const auto& colour : npc->colors)
            EXPECT_EQ(std::vector<f32>(colour, colour + 4), (std::vector<f32>{0.0f, 0.0f, 0.0f, 1.0f})) << c.what;
        ZSpriteComponent* sprite = e->GetComponent<ZSpriteComponent>();
        // The second case has no sprite at all, hence the guard. Where there is a drawable, it
        // must not have been switched to the NPC's block.
        if (sprite && sprite->GetDrawable())
        {
            EXPECT_NE(sprite->GetDrawable()->shader, npc->GetPalette()) << c.what;
        }
        DestroyLiveEntities();
    }
}

TEST_F(NPCTest, TheSharedShaderLivesWithTheNPCs)
{
    ZEntity* a = MakeNPC();
    ZEntity* b = MakeNPC();
    EXPECT_EQ(NPCComponent::GetLiveCount(), 2);
    EXPECT_EQ(sharedShaders, 1);
    // The height matches the bitmap written in SetUp, which shows that the palettes were read from
    // that file.
    EXPECT_EQ(NPCComponent::GetPalettes().height, kRows);
    ZEntity::Destroy(a);
    EXPECT_EQ(sharedShaders, 1);
    ZEntity::Destroy(b);
    EXPECT_EQ(NPCComponent::GetLiveCount(), 0);
    EXPECT_EQ(sharedShaders, 0);
    // A new first NPC makes it again.
    MakeNPC();
    EXPECT_EQ(sharedShaders, 1);
}

TEST_F(NPCTest, DecisionsWalkStopAndSnap)
{
    struct Case
    {
        const char* keys;
        // Decides which branch the first decision takes: 0 counts as standing, while 30 and -20
        // count as walking.
        f32 startVelocity;
        // Velocity magnitude and the sequence played by the first decision.
        f32 speed;
        // Null means that no walk may have begun; only "Walk" is then checked as not playing.
        const char* playing;
        f32 x;
    } cases[] = {
        // A standing NPC walks at once, at its speed.
        {"", 0.0f, 48.0f, "Walk", 100.3f},
        {R"(WalkSpeed="12")", 0.0f, 12.0f, "Walk", 100.3f},
        // Walking at 0 counts as standing: "Walk" again, never "Idle".
        {R"(WalkSpeed="0")", 0.0f, 0.0f, "Walk", 100.3f},
        // A stationary NPC never starts; pushed, it stops on a whole pixel.
        {R"(Stationary="TRUE")", 0.0f, 0.0f, nullptr, 100.3f},
        {R"(Stationary="true")", 30.0f, 0.0f, "Idle", 100.0f},
        // Other text leaves it walking.
        {R"(Stationary="yes")", 0.0f, 48.0f, "Walk", 100.3f},
        // A walking one stops.
        {"", -20.0f, 0.0f, "Idle", 100.0f},
    };
    for (const Case& c : cases)
    {
        NPCComponent* npc = Npc(MakeNPC(c.keys));
        ASSERT_NE(npc, nullptr) << c.keys;
        ZSpatialComponent* spatial = Spatial(npc->GetOwner());
        ZAnimComponent* anim = npc->GetOwner()->GetComponent<ZAnimComponent>();
        spatial->Current.Velocity.x = c.startVelocity;
        // The timer starts below zero: the first step decides.
        npc->Tick(0.0f, ZTickable::kPhaseFixed);
        // The direction is drawn at random, so only the magnitude can be foretold.
        EXPECT_FLOAT_EQ(std::fabs(spatial->Current.Velocity.x), c.speed) << c.keys;
        EXPECT_EQ(spatial->Current.Velocity.y, 0.0f);
        EXPECT_FLOAT_EQ(spatial->Current.Position.x, c.x) << c.keys;
        if (c.playing)
        {
            EXPECT_TRUE(anim->IsSequencePlaying(ZHashedString(c.playing))) << c.keys;
        }
        else
        {
            EXPECT_FALSE(anim->IsSequencePlaying(ZHashedString("Walk"))) << c.keys;
        }
        EXPECT_GE(npc->stateTimer, 1.0f);
        EXPECT_LE(npc->stateTimer, 3.0f);
        DestroyLiveEntities();
    }
}

TEST_F(NPCTest, TheTimerRunsOnlyInTheFixedStepAndOnlyWithItsComponents)
{
    // Decisions come when the timer drops below 0 (0 itself does not count).
    NPCComponent* npc = Npc(MakeNPC());
    // 0.5 - 0.5 is exactly 0 in floating point, so the timer can be compared exactly and rests
    // right on the border where no decision is due yet.
    npc->stateTimer = 0.5f;
    npc->Tick(0.5f, ZTickable::kPhaseLate);
    EXPECT_EQ(npc->stateTimer, 0.5f);
    npc->Tick(0.5f, ZTickable::kPhaseFixed);
    EXPECT_EQ(npc->stateTimer, 0.0f);
    EXPECT_EQ(Spatial(npc->GetOwner())->Current.Velocity.x, 0.0f);
    npc->Tick(0.01f, ZTickable::kPhaseFixed);
    EXPECT_NE(Spatial(npc->GetOwner())->Current.Velocity.x, 0.0f);
    DestroyLiveEntities();

    // Without an animation or a dialog provider nothing happens.
    for (std::vector<const char*> parts : {std::vector<const char*>{kParts[0], kParts[2], kParts[3]},
                                           std::vector<const char*>{kParts[0], kParts[1], kParts[3]}})
    {
        NPCComponent* lacking = Npc(MakeNPC("", "", parts));
        ASSERT_NE(lacking, nullptr);
        lacking->Tick(0.25f, ZTickable::kPhaseFixed);
        // Still the starting value. Had the timer run it would be -1.25, and a decision would have
        // left it between 1 and 3.
        EXPECT_EQ(lacking->stateTimer, -1.0f);
        EXPECT_EQ(Spatial(lacking->GetOwner())->Current.Velocity.x, 0.0f);
        DestroyLiveEntities();
    }
}

TEST_F(NPCTest, WalksGoEitherWayForOneToThreeSeconds)
{
    NPCComponent* npc = Npc(MakeNPC());
    ZSpatialComponent* spatial = Spatial(npc->GetOwner());
    i32 left = 0, right = 0, stops = 0;
    for (i32 i = 0; i < 400; ++i)
    {
        npc->stateTimer = 0.0f;
        // Read before the Tick, which overwrites the velocity; it tells whether this decision
        // should be a stop or a start.
        const bool walking = std::fabs(spatial->Current.Velocity.x) > 0.1f;
        npc->Tick(0.01f, ZTickable::kPhaseFixed);
        ASSERT_GE(npc->stateTimer, 1.0f);
        ASSERT_LE(npc->stateTimer, 3.0f);
        const f32 v = spatial->Current.Velocity.x;
        if (walking)
            stops += v == 0.0f;
        else
            (v < 0.0f ? left : right) += 1;
    }
    // Each decision alternates; the sides come with even odds.
    EXPECT_EQ(stops, 200);
    EXPECT_EQ(left + right, 200);
    // Even odds give about 100 to each side with a spread of about 7, so a bound of 60 leaves
    // ample room for chance yet catches a lopsided draw.
    EXPECT_GT(left, 60);
    EXPECT_GT(right, 60);
}
} // namespace
