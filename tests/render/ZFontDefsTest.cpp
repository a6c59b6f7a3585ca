// Font and glyph shader definitions and the engine's font and glyph
// effects.
#include <gtest/gtest.h>

#include "render/EffectTestUtil.h"
#include "render/ZEffect.h"
#include "render/ZFontDefs.h"
#include "render/ZShader.h"

// Runs each definition function on a fresh shader and compares the names it filled in. Nothing is
// loaded or compiled here, so no device is needed; the test at the end of the file does the
// compiling.
TEST(FontDefsTest, DefinitionsNameTheirEffectTechniqueAndTextures)
{
    struct Case
    {
        ZShader* (*define)(ZShader*);
        const char* effectFile;
        const char* texture;
        const char* textureId;
        const char* modTexture;
    } cases[] = {
        {&InitDefaultHUDFontShader, "__ZOLT_Default_HUD.fxo", "Font_Tahoma_8_256.dds", "__Default_Font_Tahoma_8", "mod_white.dds"},
        {&InitDefaultMenuFontShader, "__ZOLT_Default_HUD.fxo", "Font_Tahoma_8_256.dds", "__Default_Font_Tahoma_8", "mod_white.dds"},
        {&InitGameFontMenuShader, "__ZOLT_Default_HUD.fxo", "Structia_40_1024.dds", "FONT_Structia_40_1024", "ost_font_overlay.dds"},
        {&InitXboxHUDGlyphShader, "__ZOLT_Default_Glyph.fxo", "xbox_dxt5.dds", "XBOX_BUTTONS_GLYPHS", "mod_white.dds"},
        {&InitPSMenuGlyphShader, "__ZOLT_Default_Glyph.fxo", "ps_dxt5.dds", "PS_BUTTONS_GLYPHS", "mod_white.dds"},
        {&InitUIMenuGlyphShader, "__ZOLT_Default_Glyph.fxo", "uiglyphs.dds", "UI_GLYPHS", "mod_white.dds"},
        {&InitStatusGlyphShader, "__ZOLT_Default_Glyph.fxo", "status_glyphs.dds", "STATUS_GLYPHS", "mod_white.dds"},
    };
    for (const Case& c : cases)
    {
        ZShader shader;
        // The function must return the shader it was given, not another one, as the checks that
        // follow read the local object.
        ASSERT_EQ(c.define(&shader), &shader);
        EXPECT_STREQ(shader.effectFile.GetText(), c.effectFile);
        EXPECT_EQ(shader.techniqueName, ZHashedString("HUD"));
        EXPECT_STREQ(shader.elementTexture.fileName.GetText(), c.texture);
        // Ids are compared as hashes, file names as text.
        EXPECT_EQ(shader.elementTexture.id, ZHashedString(c.textureId));
        EXPECT_STREQ(shader.modulationTexture.fileName.GetText(), c.modTexture);
    }
}

namespace
{
// Adds nothing to its base; it gives the test below a suite name of its own.
class FontEffectTest : public render_test::EffectTest
{
};
}  // namespace

TEST_F(FontEffectTest, EngineFontAndGlyphEffectsCompileWithTheirTechnique)
{
    InitEffects(32, 32);
    for (const char* name : {"__ZOLT_Default_HUD.fxo", "__ZOLT_Default_Glyph.fxo"})
    {
        // Declared inside the loop, so a failure message belongs to the file being loaded.
        ZString error;
        ZFxEffect* effect = ZShaderMgr::LoadEffectFile(name, &error);
        ASSERT_NE(effect, nullptr) << name << ": " << error.GetText();
        // The lookup must give a value above 0; a result of 0 counts as a failure here.
        EXPECT_GT(effect->GetTechniqueByName("HUD"), 0) << name;
        // The caller owns the loaded effect and frees it before the fixture takes the device down.
        delete effect;
    }
}
