// The game's menu panel shader: its definition beside the engine's, and the
// values it answers.
#include <gtest/gtest.h>

#include "game/display/OstrelMenuUnderlayShader.h"
#include "render/ZEffect.h"

namespace
{
// Compares the game's menu panel shader with the engine's and asks it for its parameters.
// FloatParam stands in for an effect parameter: it stores the last number it was given and counts
// the calls, so a test can see both what the shader answered and whether it answered at all.
class FloatParam : public ZEffectParam
{
public:
    explicit FloatParam(const char* name) : ZEffectParam(nullptr, name, 0, 1) {}
    void SetFloat(f32 value) override
    {
        number = value;
        ++sets;
    }
    // None of the expected values is -1, so a parameter that was never written can't pass.
    f32 number = -1.0f;
    int sets = 0;
};
} // namespace

TEST(OstrelMenuUnderlayShader, DefinitionDiffersFromTheEnginesOnlyInItsPicture)
{
    OstrelMenuUnderlayShader game;
    ZMenuUnderlayShader engine;
    EXPECT_EQ(game.effectFile, engine.effectFile);
    EXPECT_EQ(game.effectId, engine.effectId);
    EXPECT_EQ(game.techniqueName, ZHashedString("HUD"));
    EXPECT_EQ(game.techniqueName, engine.techniqueName);
    EXPECT_STREQ(game.elementTexture.fileName.GetText(), "ost_underlay.dds");
    EXPECT_STREQ(engine.elementTexture.fileName.GetText(), "menu_underlay.dds");
    // The picture's file differs but its id is the same in both shaders.
    EXPECT_EQ(game.elementTexture.id, engine.elementTexture.id);
    EXPECT_STREQ(game.modulationTexture.fileName.GetText(), "mod_white.dds");
    EXPECT_EQ(game.modulationTexture.id, ZHashedString("__Default_Mod"));
}

TEST(OstrelMenuUnderlayShader, AnswersItsValuesAndPassesOthersOn)
{
    OstrelMenuUnderlayShader shader;
    struct Case
    {
        const char* name;
        f32 value;
    };
    for (const Case& c : {Case{"TexSize", 256.0f}, Case{"TexSplit", 0.25f}, Case{"CenterScale", 3.0f}})
    {
        // A fresh parameter for each case, so no value carries over from the one before.
        FloatParam param(c.name);
        EXPECT_TRUE(shader.SetShaderParam(&param, ZHashedString(), nullptr)) << c.name;
        EXPECT_EQ(param.number, c.value) << c.name;
    }
    FloatParam unknown("NoSuchParameter");
    EXPECT_FALSE(shader.SetShaderParam(&unknown, ZHashedString(), nullptr));
    // Returning false isn't enough: the unknown parameter must not have been written to either.
    EXPECT_EQ(unknown.sets, 0);
}
