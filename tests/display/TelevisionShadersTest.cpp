// The NTSC and composite shaders: what each answers from the settings, the
// phase of the carrier's pattern, the persistence colour, effects shared
// by shader name, and a technique the effect lacks.
#include <vector>

#include "DisplayTestUtil.h"
#include "core/ZStreamMgr.h"
#include "game/display/TelevisionShaders.h"

namespace
{
// Requests parameters from the two television shaders and checks what comes back. The fixture
// links the shared TelevisionSettings to its own floats, so a test changes a setting by assigning
// a member such as pers. Each request goes through SetShaderParam into a RecordingParam, whose
// texture, values and kindSet show what was written, while the returned bool shows whether the
// name was taken. The last test follows reference counts instead, as shaders are created and
// deleted.
class TelevisionShadersTest : public OffscreenRenderer
{
protected:
    void SetUp() override
    {
        OffscreenRenderer::SetUp();
        ZStreamMgr::GetInstance()->AddFolderSource(PALOVEX_GAME_CONTENT_DIR);
        ZStreamMgr::GetInstance()->AddFolderSource(PALOVEX_GAME_MADE_CONTENT_DIR);
        TelevisionSettings& s = TelevisionSettings::Get();
        s.NTSCLUTBlend = &lutBlend;
        s.Sharp = &sharp;
        s.Pers = &pers;
        s.PersColor = persColor;
        s.Bleed = &bleed;
        s.NTSC = &ntsc;
        s.NTSCBlend = &ntscBlend;
    }
    void TearDown() override
    {
        // The settings object outlives the fixture, so it is reset here; otherwise it would keep
        // pointers to floats that are gone once the test object is destroyed.
        TelevisionSettings::Get() = TelevisionSettings();
        OffscreenRenderer::TearDown();
        ZStreamMgr::DestroyInstance();
    }

    f32 lutBlend = 0.75f, sharp = 0.33f, pers = 0.6f, bleed = 0.5f, ntsc = 0.26f, ntscBlend = 1.0f;
    f32 persColor[4] = {1.0f, 0.95f, 0.9f, 0.0f};
};
} // namespace

TEST_F(TelevisionShadersTest, NTSCShaderAnswers)
{
    ZTexture* lookUp = ZTextureMgr::GetInstance()->AcquireBlankTexture(ZHashedString("NTSC_LUT_Texture"), 1024, 32);
    NTSCShader shader(lookUp);
    EXPECT_NE(shader.defaultTechnique, nullptr);
    RecordingParam clean("cleanFrameTexture"), lut("lutTexture"), strength("Tuning_Strength"), res("GradingRes"),
        other("wvpMat");
    for (RecordingParam* p : {&clean, &lut, &strength, &res})
        EXPECT_TRUE(shader.SetShaderParam(p, ZHashedString(), nullptr));
    EXPECT_EQ(clean.texture, ZHashedString("Clean Frame"));
    EXPECT_EQ(lut.texture, ZHashedString("NTSC_LUT_Texture"));
    EXPECT_EQ(strength.values, (std::vector<f32>{0.75f}));
    // The resolution is the look-up texture's height: 32 of 1024 x 32.
    EXPECT_EQ(res.values, (std::vector<f32>{32.0f}));
    // The setting is read at each request.
    lutBlend = 0.25f;
    EXPECT_TRUE(shader.SetShaderParam(&strength, ZHashedString(), nullptr));
    EXPECT_EQ(strength.values, (std::vector<f32>{0.25f}));
    EXPECT_FALSE(shader.SetShaderParam(&other, ZHashedString(), nullptr));
    EXPECT_TRUE(other.kindSet.empty());
    // Without a look-up texture the resolution is left as it is.
    NTSCShader bare(nullptr);
    RecordingParam unset("GradingRes");
    // The name still counts as answered, so a result of true does not by itself mean that a value
    // was written.
    EXPECT_TRUE(bare.SetShaderParam(&unset, ZHashedString(), nullptr));
    EXPECT_TRUE(unset.kindSet.empty());
    ZTextureMgr::GetInstance()->ReleaseTexture(ZHashedString("NTSC_LUT_Texture"));
}

TEST_F(TelevisionShadersTest, CompositeShaderAnswers)
{
    CompositeShader shader;
    EXPECT_NE(shader.defaultTechnique, nullptr);
    // The constructor brings this texture into the manager; the test on shared effects checks that
    // it is gone once no composite shader is left.
    EXPECT_NE(ZTextureMgr::GetInstance()->FindTexture(ZHashedString("NTSCHackTex")), nullptr);
    struct Case
    {
        const char* name;
        // Null marks a parameter answered with numbers; the loop then compares values in place of
        // the texture name.
        const char* texture;
        std::vector<f32> values;
    };
    const Case cases[] = {
        {"curFrameMap", "NTSC Frame", {}},
        {"prevFrameMap", "Composite Frame 2", {}},
        {"NTSCHackTex", "NTSCHackTex", {}},
        {"Tuning_Sharp", nullptr, {0.33f}},
        {"Tuning_Bleed", nullptr, {0.5f}},
        {"Tuning_NTSC", nullptr, {0.26f}},
        {"NTSCLerp", nullptr, {0.5f}}, // no game: vertical sync counts as off
        {"Tuning_Persistence", nullptr, {0.6f, 0.95f * 0.6f, 0.9f * 0.6f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        RecordingParam param(c.name);
        EXPECT_TRUE(shader.SetShaderParam(&param, ZHashedString(), nullptr)) << c.name;
        if (c.texture)
            EXPECT_EQ(param.texture, ZHashedString(c.texture)) << c.name;
        else
            EXPECT_EQ(param.values, c.values) << c.name;
    }
    // The toggle swaps the two composite frames: the previous frame was number 2 in the table
    // above and is number 1 from here on.
    shader.FrameToggle = true;
    RecordingParam previous("prevFrameMap");
    EXPECT_TRUE(shader.SetShaderParam(&previous, ZHashedString(), nullptr));
    EXPECT_EQ(previous.texture, ZHashedString("Composite Frame 1"));

    // Persistence: every channel, alpha too, scaled by Pers; 0 gives none.
    persColor[3] = 0.5f;
    // An alpha of 0, as in the table above, would hide a missing scale; with 0.5 the second pass
    // expects 0.5 * 0.5 = 0.25.
    for (f32 amount : {0.0f, 0.5f})
    {
        pers = amount;
        RecordingParam glow("Tuning_Persistence");
        EXPECT_TRUE(shader.SetShaderParam(&glow, ZHashedString(), nullptr));
        EXPECT_EQ(glow.values, (std::vector<f32>{amount, 0.95f * amount, 0.9f * amount, 0.5f * amount}));
    }

    // Without a camera the depths are left as they are; unknown names go to
    // the parent (false without one).
    RecordingParam nearPlane("nearPlaneDepth"), range("invNearFarPlaneDepth"), other("NoSuchParameter");
    EXPECT_TRUE(shader.SetShaderParam(&nearPlane, ZHashedString(), nullptr));
    EXPECT_TRUE(shader.SetShaderParam(&range, ZHashedString(), nullptr));
    EXPECT_TRUE(nearPlane.kindSet.empty());
    EXPECT_TRUE(range.kindSet.empty());
    EXPECT_FALSE(shader.SetShaderParam(&other, ZHashedString(), nullptr));
    EXPECT_TRUE(other.kindSet.empty());
}

TEST_F(TelevisionShadersTest, CarrierPhaseByFrame)
{
    // With vertical sync on and no screenshot, the phase starts at 1 for toggle false and at 0 for
    // true, and blend moves it towards 0.5. Toggle true at blend 0.5 gives 0 + (0.5 - 0) * 0.5 =
    // 0.25; toggle false gives 0.75. A screenshot, or vertical sync off, gives 0.5 whatever the
    // toggle and blend.
    const struct
    {
        bool screenshot, vsync, toggle;
        f32 blend, expected;
    } cases[] = {
        {false, true, false, 0.0f, 1.0f}, {false, true, true, 0.0f, 0.0f},  {false, true, false, 1.0f, 0.5f},
        {false, true, true, 1.0f, 0.5f},  {false, true, true, 0.5f, 0.25f}, {false, true, false, 0.5f, 0.75f},
        {true, true, false, 0.0f, 0.5f},  {false, false, true, 0.0f, 0.5f}, {true, false, false, 0.3f, 0.5f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ComputeNTSCLerp(c.screenshot, c.vsync, c.toggle, c.blend), c.expected)
            << c.screenshot << c.vsync << c.toggle << " " << c.blend;
}

TEST_F(TelevisionShadersTest, ShadersOfOneNameShareOneEffect)
{
    ZShaderMgr* effects = ZShaderMgr::GetInstance();
    const ZHashedString name(NTSCShader::kName);
    NTSCShader* first = new NTSCShader(nullptr);
    // Taken after the first shader has loaded the effect, so the later comparison sees only loads
    // caused by the second acquisition and the second shader.
    const u32 loads = ZShaderMgr::loadCount;
    // A second acquisition under the name gets the same effect whatever
    // file it names, and no file is read.
    ZEffect* effect = ZShaderMgr::StaticAcquireEffect("composite.fxo", name);
    EXPECT_EQ(effect->FindTechnique(ZHashedString(NTSCShader::kTechnique)), first->defaultTechnique);
    NTSCShader* second = new NTSCShader(nullptr);
    EXPECT_EQ(second->defaultTechnique, first->defaultTechnique);
    EXPECT_EQ(effects->GetRefCount(name), 3);
    EXPECT_EQ(ZShaderMgr::loadCount, loads);
    delete first;
    EXPECT_EQ(effects->GetRefCount(name), 2);
    // Deleting the first shader must not unload the effect, because the second still points to a
    // technique inside it.
    EXPECT_NE(second->defaultTechnique->effect, nullptr);
    // Gives back the direct acquisition, the third holder beside the two shaders; one reference is
    // left, and deleting second brings the count to 0.
    effects->ReleaseEffect(name);
    delete second;
    EXPECT_EQ(effects->GetRefCount(name), 0);

    // An effect already loaded under the composite shader's name from a file
    // without its technique: the shader keeps no technique.
    effects->AcquireEffect("ntsc.fxo", ZHashedString(CompositeShader::kName));
    {
        // The block ends this shader's life before the release below, so that its own reference is
        // gone and the count can reach 0.
        CompositeShader composite;
        EXPECT_EQ(composite.defaultTechnique, nullptr);
    }
    effects->ReleaseEffect(ZHashedString(CompositeShader::kName));
    EXPECT_EQ(effects->GetRefCount(ZHashedString(CompositeShader::kName)), 0);
    EXPECT_EQ(ZTextureMgr::GetInstance()->FindTexture(ZHashedString("NTSCHackTex")), nullptr);
}
