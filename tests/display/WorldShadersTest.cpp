// The world's shaders and the subpalette table: what each shader answers
// through a recording parameter, what it leaves to its parent, the effects
// and techniques it holds, and how the subpalette table reads a campaign's
// subpalettes (never giving an infinite reciprocal).
#include <cmath>
#include <string>

#include "DisplayTestUtil.h"
#include "core/ZStreamMgr.h"
#include "game/display/SpritesShader.h"
#include "game/display/SubpaletteTable.h"
#include "game/display/WorldShader.h"

namespace
{
// Builds campaign trees in memory, loads them into the shared SubpaletteTable and checks the
// entries, names and reciprocals that result. The table keeps its reciprocals from one load to the
// next, so the fixture and some tests set them to a known state first. WorldShader then answers
// its atlas dimensions from that same table. The last test turns to ownership: palette blocks
// share one NPC shader, and the effects' reference counts show when it and its effects are
// released.
struct Child
{
    const char* name;
    const char* x;
    const char* y;
};

// Nests the tree the way Load reads it: a root holding one "Subpalettes" node with the sizes, and
// under that a "Subpalette" node for each child. A null argument or member leaves its attribute
// out, while an empty text still sets it.
EZNode Campaign(const char* width, const char* height, std::initializer_list<Child> children)
{
    EZNode root;
    EZNode table;
    table.SetName(ZHashedString("Subpalettes"));
    if (width)
        table.SetValue(ZHashedString("Width"), width);
    if (height)
        table.SetValue(ZHashedString("Height"), height);
    for (const Child& c : children)
    {
        EZNode child;
        child.SetName(ZHashedString("Subpalette"));
        if (c.name)
            child.SetValue(ZHashedString("Name"), c.name);
        if (c.x)
            child.SetValue(ZHashedString("X"), c.x);
        if (c.y)
            child.SetValue(ZHashedString("Y"), c.y);
        table.GetChildren().Add(child);
    }
    root.GetChildren().Add(table);
    return root;
}

class WorldShadersTest : public OffscreenRenderer
{
protected:
    void SetUp() override
    {
        OffscreenRenderer::SetUp();
        ZStreamMgr::GetInstance()->AddFolderSource(PALOVEX_GAME_CONTENT_DIR);
        SubpaletteTable::Get().Clear();
        // Load keeps the earlier reciprocals when a size is missing or refused, so values left by
        // another test would carry over without this reset.
        SubpaletteTable::Get().rcpWidth = 0.0f;
        SubpaletteTable::Get().rcpHeight = 0.0f;
    }
    void TearDown() override
    {
        SubpaletteTable::Get().Clear();
        OffscreenRenderer::TearDown();
    }
};

TEST_F(WorldShadersTest, SubpaletteTableReadsItsChildren)
{
    SubpaletteTable& table = SubpaletteTable::Get();
    // Coordinates are pixels times the reciprocal size: the first "Sea" gives u = 16 / 64 = 0.25
    // and v = 8 / 32 = 0.25, the second u = 32 / 64 = 0.5, and "Sky" v = 4 / 32 = 0.125.
    table.Load(Campaign("64", "32", {{"Sea", "16", "8"}, {"NoY", "1", nullptr}, {"Sea", "32", "16"}, {"Sky", "0", "4"}}));
    ASSERT_EQ(table.entries.Count(), 3u); // the child without Y takes no index
    EXPECT_FLOAT_EQ(table.entries[0].u, 0.25f);
    EXPECT_FLOAT_EQ(table.entries[0].v, 0.25f);
    EXPECT_FLOAT_EQ(table.entries[1].u, 0.5f); // the second "Sea": its own entry
    EXPECT_FLOAT_EQ(table.entries[2].v, 0.125f);
    const auto* sea = table.names.FindNode(ZHashedString("Sea"));
    ASSERT_NE(sea, nullptr);
    EXPECT_FLOAT_EQ(sea->value.u, 0.5f); // the name map keeps the second
    EXPECT_FLOAT_EQ(table.rcpWidth, 1.0f / 64.0f);

    table.Load(EZNode()); // no "Subpalettes": empty
    EXPECT_EQ(table.entries.Count(), 0u);
    EXPECT_EQ(table.names.Count(), 0u);
    // Asking an empty table for index 0 still yields an entry, with u at 0.
    EXPECT_FLOAT_EQ(table.At(0).u, 0.0f);
}

TEST_F(WorldShadersTest, SizesThatAreNotPositiveFiniteNumbersCountAsMissing)
{
    const struct
    {
        const char* width;
        // Only "8" replaces the earlier reciprocal, with 1 / 8; the other widths leave 1 / 4 in
        // place. "1e-45" is positive and finite, but its reciprocal is beyond the range of f32 and
        // would become infinite, so it is refused too.
        f32 rcp; // after a load over a table whose width was 4
    } cases[] = {{"8", 0.125f}, {"0", 0.25f}, {"-2", 0.25f}, {"inf", 0.25f}, {"nan", 0.25f},
                 {"1e-45", 0.25f}, {"abc", 0.25f}, {"", 0.25f}, {nullptr, 0.25f}};
    for (const auto& c : cases)
    {
        SubpaletteTable& table = SubpaletteTable::Get();
        // Repeated in each pass to bring the reciprocal back to 0.25, since the "8" case would
        // otherwise leave 0.125 for the cases after it.
        table.Load(Campaign("4", "4", {}));
        // The large X shows a bad reciprocal at once: 1e38 * 0.25 = 2.5e37 still fits an f32,
        // while an infinite one would make u infinite.
        table.Load(Campaign(c.width, "4", {{"A", "1e38", "2"}}));
        EXPECT_FLOAT_EQ(table.rcpWidth, c.rcp) << (c.width ? c.width : "(none)");
        ASSERT_EQ(table.entries.Count(), 1u);
        EXPECT_TRUE(std::isfinite(table.entries[0].u)) << (c.width ? c.width : "(none)");
    }
}

TEST_F(WorldShadersTest, AFirstTableWithASizeOfZeroKeepsReciprocalsOfZero)
{
    for (const char* size : {"0", "nan", "x"})
    {
        SubpaletteTable& table = SubpaletteTable::Get();
        // SetUp runs once for the whole loop, so each pass clears the reciprocals itself to count
        // as a first load.
        table.rcpWidth = 0.0f;
        table.rcpHeight = 0.0f;
        table.Load(Campaign(size, size, {{"A", "16", "8"}}));
        EXPECT_EQ(table.rcpWidth, 0.0f) << size;
        EXPECT_EQ(table.rcpHeight, 0.0f) << size;
        // A refused size does not drop the children: the entry is kept, and its coordinates are 16
        // * 0 and 8 * 0.
        ASSERT_EQ(table.entries.Count(), 1u);
        EXPECT_EQ(table.entries[0].u, 0.0f) << size;
        EXPECT_EQ(table.entries[0].v, 0.0f) << size;
    }
}

TEST_F(WorldShadersTest, WorldShaderAnswers)
{
    SubpaletteTable::Get().Load(Campaign("3", "5", {}));
    WorldShader shader;
    EXPECT_NE(shader.defaultTechnique, nullptr);
    RecordingParam mask("MaskColor"), diffuse("DiffuseMap"), subpalettes("SubpaletteAtlasMap"),
        dims("RcpSubPalAtlasDims"), other("wvpMat");
    for (RecordingParam* p : {&mask, &diffuse, &subpalettes, &dims})
        EXPECT_TRUE(shader.SetShaderParam(p, ZHashedString(), nullptr));
    EXPECT_EQ(mask.values, (std::vector<f32>{1.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(diffuse.texture, ZHashedString("Texture_WorldTiles"));
    EXPECT_EQ(subpalettes.texture, ZHashedString("Texture_Subpalette_Atlas"));
    EXPECT_EQ(dims.kindSet, "float");
    EXPECT_FLOAT_EQ(dims.values[0], 1.0f / 3.0f);
    // Other names go to the parent; without one the answer is false.
    EXPECT_FALSE(shader.SetShaderParam(&other, ZHashedString(), nullptr));
    AnsweringParent parent;
    shader.SetParent(&parent);
    EXPECT_TRUE(shader.SetShaderParam(&other, ZHashedString(), nullptr));
    // The parent was reached once, and the empty kindSet below shows that the shader wrote nothing
    // itself before passing the request on.
    EXPECT_EQ(parent.asked, 1);
    EXPECT_TRUE(other.kindSet.empty());
}

TEST_F(WorldShadersTest, SpriteAndNPCShadersAndTheNPCPalette)
{
    ZShaderMgr* effects = ZShaderMgr::GetInstance();
    {
        SpritesShader sprites;
        RecordingParam mask("MaskColor"), other("SubPalColorR");
        EXPECT_TRUE(sprites.SetShaderParam(&mask, ZHashedString(), nullptr));
        EXPECT_EQ(mask.values, (std::vector<f32>{1.0f, 0.0f, 1.0f, 1.0f}));
        EXPECT_FALSE(sprites.SetShaderParam(&other, ZHashedString(), nullptr));
    }
    EXPECT_EQ(effects->GetRefCount(ZHashedString("Sprites Shader")), 0);

    // Made with new because the palette blocks below share it and the last one to go deletes it;
    // npc must not be used or deleted after their scope.
    NPCShader* npc = new NPCShader();
    ASSERT_NE(npc->defaultTechnique, nullptr);
    EXPECT_EQ(effects->GetRefCount(ZHashedString("NPC Shader")), 1);
    ZEffect* npcEffect = ZShaderMgr::StaticAcquireEffect("npc.fxo", ZHashedString("NPC Shader"));
    ASSERT_NE(npcEffect, nullptr);
    EXPECT_EQ(npc->defaultTechnique, npcEffect->FindTechnique(ZHashedString("NPCTech")));
    effects->ReleaseEffect(ZHashedString("NPC Shader"));
    // An NPC shader holds the sprites effect besides its own, although its default technique comes
    // from the NPC effect.
    EXPECT_EQ(effects->GetRefCount(ZHashedString("Sprites Shader")), 1); // still held

    {
        NpcPalette first(npc);
        NpcPalette second(npc);
        EXPECT_EQ(first.GetSharedShader(), npc);
        RecordingParam red("RedColor"), green("GreenColor"), blue("BlueColor"), mask("MaskColor");
        for (RecordingParam* p : {&red, &green, &blue})
        {
            EXPECT_TRUE(first.SetShaderParam(p, ZHashedString(), nullptr));
            EXPECT_EQ(p->values, (std::vector<f32>{0.0f, 0.0f, 0.0f, 1.0f}));
        }
        // Colours belong to each block, not to the shared shader: blue was recorded as black from
        // first and now reads 0.5 from second.
        second.blueColor[0] = 0.5f;
        EXPECT_TRUE(second.SetShaderParam(&blue, ZHashedString(), nullptr));
        EXPECT_EQ(blue.values, (std::vector<f32>{0.5f, 0.0f, 0.0f, 1.0f}));
        // The palette block answers its own three; the mask is the shader's.
        EXPECT_FALSE(first.SetShaderParam(&mask, ZHashedString(), nullptr));
        EXPECT_TRUE(npc->SetShaderParam(&mask, ZHashedString(), nullptr));
        EXPECT_EQ(first.GetTechniqueForPass(ZHashedString()), npc->defaultTechnique);
    }
    // The last block took the shared shader with it, and both effects.
    EXPECT_EQ(effects->GetRefCount(ZHashedString("NPC Shader")), 0);
    EXPECT_EQ(effects->GetRefCount(ZHashedString("Sprites Shader")), 0);
}
} // namespace
