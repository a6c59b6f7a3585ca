// The television's first stages as the game object sets them up: the
// low-resolution passes' targets and viewports, the NTSC and composite
// quads, the composite frames' swap with the values the composite shader
// gives each frame, a picture drawn through "NTSC Pass" and "Composite
// Pass" and read back from both composite frames, the dialog's box in
// front of what the frame draws after it, and the monitor's casing
// following ShowBorder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../display/DisplayTestUtil.h"
#include "../game/GameObjectTestUtil.h"
#include "GameRun.h"
#include "components/ZDialogBackdrop.h"
#include "components/ZRenderableComponent.h"
#include "core/ZStreamMgr.h"
#include "entity/ZActorEntity.h"
#include "entity/ZEntityCreation.h"
#include "entity/ZEntityFactories.h"
#include "game/ZConfigVars.h"
#include "game/app/OstrelGame.h"
#include "game/display/LowResTargets.h"
#include "game/display/TelevisionShaders.h"
#include "game/display/ZNESPalette.h"
#include "platform/ZGraphicsDevice.h"
#include "render/ZRenderPass.h"
#include "render/ZScreen.h"

namespace
{
// The size serves both as the renderer's screen size and as the size of the pictures read back, so
// pixel (x, y) sits at index y * 256 + x in every buffer here. A frame is 61440 pixels, or 245760
// bytes.
constexpr i32 kWidth = 256;
constexpr i32 kHeight = 240;

// Builds the renderer and the television's first stages by calling the game object's own set-up
// steps one by one, without running the game. Tests then change settings on the game object, draw
// frames with RunFrame or RunPasses and look at the targets.
class TelevisionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The game object, renderer and config variables are process-wide, so each test begins by
        // dropping whatever an earlier one left in them.
        ResetGameSingletons();
        ZConfigVars::Clear();
        // SetUp runs once per test in the same process, so the factory is added as unique rather
        // than piling up.
        ZEntityFactoryList().AddUnique(&CreateEngineEntityByType);
        for (const char* package : {"/Engine.zpk", "/Ostrel.zpk"})
            ZStreamMgr::GetInstance()->AddPackageSource((std::string(PALOVEX_RUN_DIR) + package).c_str());
        game = OstrelGame::GetInstance();
        game->DoLogging = false;
        game->registerConfigVars();
        renderer = ZRenderer::GetInstance();
        i32 width = kWidth, height = kHeight;
        bool vsync = false, fullscreen = false;
        ZArray<ZHashedString> missing;
        renderer->init(nullptr, &width, &height, &vsync, &fullscreen, missing);
        // A fatal failure here makes gtest skip the test body but still run TearDown, which
        // therefore has to cope with frames and a camera that were never made.
        ASSERT_TRUE(renderer->IsInitialised());
        // Each choice of default target comes just before the passes created under it: first the
        // passes before the HUD, then the HUD's, then the final one. Keep the pairs together and
        // in this order.
        game->SetPreHUDDefaultRenderTarget();
        game->CreateRenderPasses();
        game->SetFinalDefaultRenderTarget();
        game->CreateHUDRenderPasses();
        game->SetActualDefaultRenderTarget();
        game->CreateFinalRenderPass();
        // Groups are assigned to passes by the next call, so both passes and groups have to exist
        // by then.
        game->CreateRenderGroups();
        game->AssignGroupsToPasses();
        // The fixture allocates the four frames and the camera itself and deletes them in
        // TearDown. The frames must exist before SetUpLowResPasses, which points the passes at
        // them.
        game->CleanFrame = new LowResRenderTarget(ZHashedString("Clean Frame"), kWidth);
        game->NTSCFrame = new LowResRenderTarget(ZHashedString("NTSC Frame"), kWidth);
        game->CompositeFrames[0] = new LowResRenderTarget(ZHashedString("Composite Frame 1"), kWidth);
        game->CompositeFrames[1] = new LowResRenderTarget(ZHashedString("Composite Frame 2"), kWidth);
        // The last two arguments are the near and far depths. They come back in the swap test as
        // 0.5 and 1 / (18 - 0.5) = 1 / 17.5.
        game->ScreenCamera = new ZScreenCamera(15.0f, 4.0f / 3.0f, 0.5f, 18.0f);
        game->SetUpLowResPasses();
        game->CreateNTSCLookUp();
        game->ShareTelevisionSettings(true);
        game->CreateTelevisionQuads();
    }

    void TearDown() override
    {
        // The television goes first, while the frames, the look-up texture and the camera it was
        // set up with are still there.
        game->DestroyTelevision();
        for (LowResRenderTarget** frame :
             {&game->CleanFrame, &game->NTSCFrame, &game->CompositeFrames[0], &game->CompositeFrames[1]})
        {
            // The loop holds the addresses of the game object's members, so each one can be nulled
            // after its delete and no stale pointer stays behind during the rest of the teardown.
            // Deleting a null frame does nothing.
            delete *frame;
            *frame = nullptr;
        }
        // The texture manager may not exist if set-up stopped early, hence the check. The look-up
        // is released by name, so the game object's own pointer to it is cleared separately.
        if (ZTextureMgr* textures = ZTextureMgr::GetExisting())
            textures->ReleaseTexture(ZHashedString("NTSC_LUT_Texture"));
        game->NTSCLUTTexture = nullptr;
        delete game->ScreenCamera;
        game->ScreenCamera = nullptr;
        // Has to come before the singletons are reset, as the renderer is one of them and this
        // pointer is not refreshed.
        renderer->DeletePassesAndGroups();
        ResetGameSingletons();
        ZTextureMgr::DestroyInstance();
        ZStreamMgr::DestroyInstance();
        ZConfigVars::Clear();
    }

    ZRenderPass* Pass(const char* name) { return renderer->FindPass(ZHashedString(name)); }

    // Puts the picture (0xRRGGBB, rows from the top) into "Clean Frame".
    void DrawClean(const std::vector<u32>& picture)
    {
        // Each pixel is written lowest byte first: 0x112233 becomes 33 22 11 FF, that is blue,
        // green, red and full alpha.
        std::vector<u8> bytes;
        for (u32 c : picture)
            bytes.insert(bytes.end(), {u8(c), u8(c >> 8), u8(c >> 16), 0xFF});
        // The picture has to hold exactly 256 x 240 pixels. A failed assertion leaves only this
        // helper; the calling test carries on.
        ASSERT_TRUE(renderer->GetDevice()->UploadTextureLevel(game->CleanFrame->target.texture, 0, 0, bytes.data(),
                                                              u32(bytes.size())));
    }

    // Draws the named passes alone, in order.
    void RunPasses(const char* listName, std::initializer_list<const char*> passes)
    {
        // The list is built on the first call with a given name and reused after that, when the
        // passes argument is ignored. A different set or order of passes therefore needs a new
        // name.
        const ZHashedString name(listName);
        if (!renderer->FindPassList(name))
        {
            // The list is handed to the renderer and not deleted here. It stores pointers to the
            // passes, so those must already have been created.
            ZPassList* list = new ZPassList();
            list->name = name;
            for (const char* pass : passes)
                list->passes.Add(Pass(pass));
            renderer->GetPassLists().Add(list);
        }
        ZRenderPasses(renderer, name);
    }

    // The NTSC and composite passes of one frame, after the frame's swap.
    void RunFrame()
    {
        // The swap chooses the frame that this frame's "Composite Pass" writes, so it has to come
        // before drawing. The first swap after set-up chooses CompositeFrames[0], the next
        // CompositeFrames[1], and so on in turn.
        game->SwapCompositeFrames();
        RunPasses("Television Stages", {"NTSC Pass", "Composite Pass"});
    }

    // The target's pixels as 0xRRGGBB.
    std::vector<u32> Read(LowResRenderTarget* frame)
    {
        // The alpha byte is masked off below so that pixels compare directly with palette colours:
        // 0xFF204060 becomes 0x204060. The read is checked with EXPECT because gtest's ASSERT
        // macros cannot be used in a function that returns a value.
        std::vector<u32> argb(static_cast<size_t>(kWidth) * kHeight);
        EXPECT_TRUE(renderer->GetDevice()->ReadPixels(frame->target.texture, argb.data(), u32(argb.size() * 4)));
        for (u32& c : argb)
            c &= 0xFFFFFFu;
        return argb;
    }

    // The game object's player folders in a home of the test's own.
    ZTempHome home;
    // Both pointers are borrowed from singletons and are set in SetUp; the fixture never deletes
    // them.
    OstrelGame* game = nullptr;
    ZRenderer* renderer = nullptr;
};

// Scales each 8-bit channel by its own factor and rounds to the nearest value: 0x81 by 0.5 gives
// 64.5, plus 0.5 is 65, so 0x41. Factors must stay within 0 to 1, or a channel would spill into
// the one above it.
u32 Scaled(u32 c, f32 r, f32 g, f32 b)
{
    const auto channel = [c](int shift, f32 f) { return static_cast<u32>(((c >> shift) & 0xFF) * f + 0.5f) << shift; };
    return channel(16, r) | channel(8, g) | channel(0, b);
}
} // namespace

TEST_F(TelevisionTest, PassesDrawIntoTheLowResolutionFrames)
{
    struct Case
    {
        const char* pass;
        LowResRenderTarget* target;
        // Top and height are fractions of the target's height. With 240 rows, 0.1333 is the 32-row
        // strip at the top and 0.8667 the 208 rows of the world area below it.
        f32 y, height;
    };
    // The viewport values are compared exactly, not within a tolerance. 0.13333334f and
    // 0.13333333f are neighbouring but different floats, so don't even them out.
    const Case cases[] = {
        {"HUD Clear Pass", game->CleanFrame, 0.0f, 0.13333334f},
        {"Clear Pass", game->CleanFrame, 0.13333333f, 0.8666667f},
        {"World Layer 0 Pass", game->CleanFrame, 0.13333333f, 0.8666667f},
        {"World Layer 2 Pass", game->CleanFrame, 0.13333333f, 0.8666667f},
        {"HUD Backdrop Pass", game->CleanFrame, 0.13333333f, 0.8666667f},
        {"Debug Background Pass", game->CleanFrame, 0.13333333f, 0.8666667f},
        {"World Sprites Pass", game->CleanFrame, 0.13333333f, 0.8666667f},
        {"Wipe Pass", game->CleanFrame, 0.0f, 1.0f},
        {"HUD Pass", game->CleanFrame, 0.0f, 1.0f},
        {"Tuner Ball Pass", game->CleanFrame, 0.0f, 1.0f},
        {"NTSC Pass", game->NTSCFrame, 0.0f, 1.0f},
        {"Composite Pass", game->CompositeFrames[0], 0.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        ZRenderPass* pass = Pass(c.pass);
        ASSERT_NE(pass, nullptr) << c.pass;
        ASSERT_EQ(pass->targets.Count(), 1u) << c.pass;
        // Compares addresses: a pass points at the target inside the frame object, so the frame
        // must outlive the pass's use of it.
        EXPECT_EQ(pass->targets[0], &c.target->target) << c.pass;
        EXPECT_EQ(pass->viewport[0], 0.0f) << c.pass;
        EXPECT_EQ(pass->viewport[1], c.y) << c.pass;
        EXPECT_EQ(pass->viewport[2], 1.0f) << c.pass;
        EXPECT_EQ(pass->viewport[3], c.height) << c.pass;
    }
    // Only the clear pass clears; the engine's passes keep the default
    // target.
    for (ZRenderPass* pass : renderer->GetPasses())
    {
        const char* name = pass->name.GetString();
        // rfind with position 0 matches only at the start of the name, so this is a prefix test.
        if (std::string(name).rfind("__ZOLT_", 0) == 0)
            EXPECT_EQ(pass->targets.Count(), 0u) << name;
        else
            EXPECT_EQ(pass->clearColor, pass == Pass("Clear Pass")) << name;
    }
    EXPECT_FALSE(renderer->FindGroup(ZHashedString("Screen Group"))->enabled);
    EXPECT_FALSE(renderer->FindGroup(ZHashedString("No CRT Group"))->enabled);

    // The CRT passes follow CRTSim at the set-up.
    for (bool on : {false, true})
    {
        game->CRTSim = on;
        game->SetUpLowResPasses();
        EXPECT_EQ(Pass("NTSC Pass")->enabled, on);
        EXPECT_EQ(Pass("Composite Pass")->enabled, on);
        // Repeated set-up must replace the target rather than add a second one.
        EXPECT_EQ(Pass("Clear Pass")->targets.Count(), 1u);
    }

    // Each quad is on its own entity in its group, with its shader.
    struct Quad
    {
        const char* group;
        ZDrawable* drawable;
        ZShaderBase* shader;
    };
    for (const Quad& q : {Quad{"NTSC Group", static_cast<ZDrawable*>(game->NTSCQuad), game->NTSCQuadShader},
                          Quad{"Composite Group", static_cast<ZDrawable*>(game->CompositeQuad),
                               game->CompositeQuadShader}})
    {
        ZRenderGroup* group = renderer->FindGroup(ZHashedString(q.group));
        // Fatal, because the next line reads the first drawable.
        ASSERT_EQ(group->drawables.Count(), 1u) << q.group;
        EXPECT_EQ(group->drawables[0]->shader, q.shader) << q.group;
        EXPECT_NE(q.shader->defaultTechnique, nullptr) << q.group;
    }
    EXPECT_EQ(static_cast<ZDrawable*>(game->NTSCQuad)->GetParent(), static_cast<ZRenderObject*>(game->NTSCEntity));
}

TEST_F(TelevisionTest, FramesSwapAndTheCompositeShaderFollows)
{
    // With vertical sync on, no blend and no screenshot, the lerp is a clean alternation of 1 and
    // 0, which shows which of the two frames is being drawn.
    game->VSync = true;
    game->NTSCBlend = 0.0f;
    game->ScreenshotRequested = false;
    // These stand in for the shader's real parameters and keep what the shader writes to them, so
    // the values can be checked without reading pixels.
    RecordingParam lerp("NTSCLerp"), previous("prevFrameMap"), nearPlane("nearPlaneDepth"),
        range("invNearFarPlaneDepth");
    const std::vector<f32> expectedLerp = {1.0f, 0.0f, 1.0f, 0.0f};
    for (size_t frame = 0; frame < expectedLerp.size(); ++frame)
    {
        RunFrame();
        // Frame 0 writes "Composite Frame 1" and reads "Composite Frame 2".
        const bool second = frame % 2 == 1;
        ZRenderTarget* written = Pass("Composite Pass")->targets[0];
        EXPECT_EQ(written, &game->CompositeFrames[second ? 1 : 0]->target) << frame;
        for (RecordingParam* p : {&lerp, &previous, &nearPlane, &range})
            EXPECT_TRUE(game->CompositeQuadShader->SetShaderParam(p, ZHashedString(), nullptr));
        EXPECT_EQ(lerp.values[0], expectedLerp[frame]) << frame;
        EXPECT_EQ(previous.texture, ZHashedString(second ? "Composite Frame 1" : "Composite Frame 2")) << frame;
        // A texture must not be sampled while it is being drawn into, so the previous frame and
        // the written one have to differ.
        EXPECT_NE(previous.texture, written->name) << frame;
    }
    EXPECT_FLOAT_EQ(nearPlane.values[0], 0.5f);
    EXPECT_FLOAT_EQ(range.values[0], 1.0f / 17.5f);

    // A screenshot frame or vertical sync off: 0.5 whatever the blend.
    game->ScreenshotRequested = true;
    // No swap happens in this part. The last frame left the lerp at 0, so the 0.5 can only come
    // from this call.
    EXPECT_TRUE(game->CompositeQuadShader->SetShaderParam(&lerp, ZHashedString(), nullptr));
    EXPECT_EQ(lerp.values[0], 0.5f);
    game->ScreenshotRequested = false;
    // The screenshot request is cleared first, leaving vertical sync as the only reason for 0.5.
    game->VSync = false;
    EXPECT_TRUE(game->CompositeQuadShader->SetShaderParam(&lerp, ZHashedString(), nullptr));
    EXPECT_EQ(lerp.values[0], 0.5f);
}

TEST_F(TelevisionTest, APictureThroughTheNTSCAndCompositePasses)
{
    // Two colours of the generated palette side by side (the default
    // look-up leaves them as they are), the edge at x = 128.
    u32 palette[ZNESPalette::kEntries];
    // Uses the game object's own tint and scale settings, so the colours belong to the palette its
    // look-up was made for.
    ZNESPalette::Generate(palette, game->Tint, game->IScalar, game->QScalar);
    const u32 left = palette[0x21] & 0xFFFFFFu, right = palette[0x16] & 0xFFFFFFu;
    std::vector<u32> picture(static_cast<size_t>(kWidth) * kHeight);
    for (i32 y = 0; y < kHeight; ++y)
        for (i32 x = 0; x < kWidth; ++x)
            picture[static_cast<size_t>(y) * kWidth + x] = x < 128 ? left : right;
    const auto at = [](const std::vector<u32>& p, i32 x, i32 y) { return p[static_cast<size_t>(y) * kWidth + x]; };
    // CRTSim must be set before the passes are set up again, since that call enables or disables
    // the two passes from it.
    game->CRTSim = true;
    game->SetUpLowResPasses();
    game->NTSCLUTBlend = 1.0f;
    // Sharpening, bleed, carrier and persistence all start at zero, so the passes should change
    // nothing. The later frames switch on persistence and then the carrier, one at a time.
    game->Sharp = 0.0f;
    game->Bleed = 0.0f;
    game->NTSC = 0.0f;
    game->Pers = 0.0f;

    // Frame 1: the picture, graded and passed through unchanged.
    DrawClean(picture);
    RunFrame();
    const std::vector<u32> first = Read(game->CompositeFrames[0]);
    const std::vector<u32> graded = Read(game->NTSCFrame);
    // Samples the first, a middle and the last row, the outer columns and the two columns that
    // meet at the edge, 127 and 128, where any smearing would show first.
    for (i32 y : {0, 100, 239})
        for (i32 x : {0, 127, 128, 255})
        {
            EXPECT_TRUE(game_run::Near(at(graded, x, y), at(picture, x, y))) << std::hex << at(graded, x, y) << " " << x;
            EXPECT_TRUE(game_run::Near(at(first, x, y), at(picture, x, y))) << std::hex << at(first, x, y) << " " << x;
        }

    // Frame 2: black, with persistence: "Composite Frame 2" keeps the first
    // frame's picture scaled by PersColor x Pers; "Composite Frame 1" stays.
    game->Pers = 0.5f;
    // With black as the new picture, any colour in the result must come from the previous frame.
    DrawClean(std::vector<u32>(picture.size(), 0u));
    RunFrame();
    const std::vector<u32> second = Read(game->CompositeFrames[1]);
    for (i32 x : {10, 200})
    {
        // With a PersColor channel of 1, for example, a picture value of 0x80 should leave 0x40
        // behind.
        const u32 glow = Scaled(at(picture, x, 50), 0.5f * game->PersColor[0], 0.5f * game->PersColor[1],
                                0.5f * game->PersColor[2]);
        EXPECT_TRUE(game_run::Near(at(second, x, 50), glow)) << std::hex << at(second, x, 50) << " " << glow;
    }
    // Compared exactly, without a tolerance: this frame was only read from during the second draw,
    // so not one pixel may change.
    EXPECT_EQ(Read(game->CompositeFrames[0]), first);

    // Frame 3: the carrier's fringes at the edge, none in the flat areas.
    game->Pers = 0.0f;
    // Persistence is off again, so the second frame cannot mix into the result and only the
    // carrier can alter the picture.
    game->NTSC = 1.0f;
    game->VSync = true;
    game->NTSCBlend = 0.0f;
    DrawClean(picture);
    RunFrame();
    // The third swap comes back round to the first composite frame, overwriting the picture read
    // earlier.
    const std::vector<u32> third = Read(game->CompositeFrames[0]);
    for (i32 x : {20, 60, 200, 240})
        EXPECT_TRUE(game_run::Near(at(third, x, 120), at(picture, x, 120))) << std::hex << at(third, x, 120) << " " << x;
    bool fringe = false;
    // One of the four columns around the edge being off by more than 8 is enough, as the test does
    // not fix where the fringe falls.
    for (i32 x = 126; x <= 129; ++x)
        fringe = fringe || !game_run::Near(at(third, x, 120), at(picture, x, 120), 8);
    EXPECT_TRUE(fringe);
}

TEST_F(TelevisionTest, TheDialogBoxStaysInFrontOfTheWorldDrawnAfterIt)
{
    game->CreateDialogBackdrop();
    game->CreateDialogBackdrop(); // made once
    const auto* filed = game->EntityMap.FindNode(ZHashedString("Dialog Backdrop"));
    ASSERT_NE(filed, nullptr);
    ZDialogBackdrop* backdrop = DynamicCast<ZDialogBackdrop>(filed->value);
    ASSERT_NE(backdrop, nullptr);
    const auto* box = backdrop->GetComponent<ZRenderableComponent>()->GetDrawables().FindNode(ZHashedString());
    ASSERT_NE(box, nullptr);
    ZRenderGroup* backdrops = renderer->FindGroup(ZHashedString("HUD Backdrop Group"));
    // A single drawable in the group also shows that the second CreateDialogBackdrop call added
    // nothing.
    ASSERT_EQ(backdrops->drawables.Count(), 1u);
    EXPECT_EQ(backdrops->drawables[0], box->value);
    auto* shader = dynamic_cast<ZHUDBackdropShader*>(box->value->shader);
    ASSERT_NE(shader, nullptr);
    // A box of half the world area's height at the top.
    shader->boxWidth = 0.875f;
    // Half of the world area's 208 rows is 104 rows. The samples below rely on this: row 68 falls
    // within the box and row 190 well under it.
    shader->boxHeight = 0.5f;
    shader->placement = 0;
    box->value->enabled = true;

    // The world stand-in: a grey quad over the whole world area at the far
    // plane, drawn after the box with a depth test.
    ZQuadDrawable* world = ZQuadDrawable::CreateDepthBackdrop();
    world->SetShader(new ZDepthBackdropShader());
    renderer->FindGroup(ZHashedString("World Layer 0 Group"))->AddDrawable(world);
    // The world is drawn last on purpose: only the depth test can then keep the box visible. In
    // the opposite order the box would simply paint over the world and prove nothing.
    RunPasses("Box And World", {"Clear Pass", "HUD Backdrop Pass", "World Layer 0 Pass"});
    std::vector<u32> frame(static_cast<size_t>(kWidth) * kHeight);
    ASSERT_TRUE(renderer->GetDevice()->ReadPixels(game->CleanFrame->target.texture, frame.data(),
                                                  u32(frame.size() * 4)));
    // Rows are counted from the top of the world area, so the 32 rows of the HUD strip are added:
    // at(128, 190) reads row 222 of the frame and at(128, 68) row 100.
    const auto at = [&](i32 x, i32 y) { return frame[static_cast<size_t>(y + 32) * kWidth + x] & 0xFFFFFFu; };
    // Below the box the world shows; inside it the box does.
    EXPECT_TRUE(game_run::Near(at(128, 190), 0x808080u, 2)) << std::hex << at(128, 190);
    EXPECT_FALSE(game_run::Near(at(128, 68), 0x808080u, 8)) << std::hex << at(128, 68);
    // Taken out of its groups before the delete, so the renderer keeps no pointer to a dead quad.
    renderer->RemoveFromAllGroups(world);
    delete world;
}

TEST_F(TelevisionTest, TheMonitorsCasingFollowsShowBorder)
{
    // A plain drawable on the stack plays the casing, so no monitor model is needed.
    ZDrawable casing;
    // The game object's own pointer is kept and put back at the end, because the local casing dies
    // with this function while the game object lives on into TearDown.
    ZDrawable* const made = game->MonitorDrawable;
    game->MonitorDrawable = nullptr;
    OstrelGame::OnShowBorderChanged(); // no monitor: nothing to change
    game->MonitorDrawable = &casing;
    for (bool show : {false, true})
    {
        // Setting the variable alone is not relied on to move the casing; the handler is called by
        // hand after each change. Going from false to true checks both directions.
        game->ShowBorder = show;
        OstrelGame::OnShowBorderChanged();
        EXPECT_EQ(casing.enabled, show);
    }
    game->MonitorDrawable = made;
}
