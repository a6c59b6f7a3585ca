// Video options: the game area, back buffer and reference canvas for sizes,
// rotation, fixed aspect and pixel size; the final pass's aspect box; the
// engine's passes and groups in their order; the window procedure.
#include <cmath>
#include <vector>

#include "GameObjectTestUtil.h"
#include "platform/ZPlatform.h"
#include "platform/ZGraphicsDevice.h"
#include "entity/ZEntityFactories.h"
#include "render/ZRenderPass.h"
#include "render/ZScreen.h"

namespace
{
// Gives each test a new game object that believes in a 1920 x 1080 desktop, so the results do not
// depend on the machine's real monitor.
class VideoOptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The reset has to come before the pointer is fetched; otherwise game could be an object,
        // with its options, left by an earlier test.
        ResetGameSingletons();
        game = ZCore::GetGameInstance<ZBaseGame>();
        game->DoLogging = false;
        game->PrimaryMonitorWidth = 1920;
        game->PrimaryMonitorHeight = 1080;
    }
    // Runs after a failed ASSERT as well, so no test passes its singletons on to the next.
    void TearDown() override { ResetGameSingletons(); }

    // Borrowed from ZCore: never deleted here, and dangling after any ResetGameSingletons,
    // including one inside a test.
    ZBaseGame* game = nullptr;
};

// Keeps the order of the list, so that comparing the result checks the order as well as the names.
std::vector<std::string> Names(const ZArray<ZRenderPass*>& passes)
{
    std::vector<std::string> out;
    for (ZRenderPass* p : passes)
        out.push_back(p->name.GetString());
    return out;
}

// Serves both for the renderer's full list of groups and for the groups of a single pass.
std::vector<std::string> GroupNames(const ZArray<ZRenderGroup*>& groups)
{
    std::vector<std::string> out;
    for (ZRenderGroup* g : groups)
        out.push_back(g->name.GetString());
    return out;
}
}  // namespace

TEST_F(VideoOptionsTest, GameAreaAndCanvasTable)
{
    struct Case
    {
        // Window size and rotation; 1 is a quarter turn.
        i32 w, h, tate;
        // A fixed aspect of 0 means none; a pixel size of 3 makes each game pixel cover 3 x 3
        // back-buffer pixels.
        f32 fixedAspect, pixelSize;
        i32 gameW, gameH;
        // Expected canvas numbers. The canvas is 1024 x 768, and the offsets are in game pixels,
        // negative when the game area reaches beyond a centred 4:3 area. The margins are the same
        // distance as a share of half the game area.
        f32 aspect, scale, offX, offY, marginX, marginY, invW;
    };
    // A 1280 x 720 game holds a centred 960 x 720 area with 160 pixels left on each side: offset
    // -160, margin 160 / 640 = 0.25. Turned to 720 x 1280 it holds 720 x 540, leaving 370 above
    // and below: offset -370, margin 370 / 640 = 0.578125. The scale comes from the height (768 /
    // 720) for shapes of 4:3 or wider, and from the width (1024 / 720) for narrower ones.
    const Case cases[] = {
        // Rotated: the game area swaps, the back buffer does not.
        {1280, 720, 1, 0.0f, 1.0f, 720, 1280, 0.5625f, 1024.0f / 720.0f, 0.0f, -370.0f, 0.0f, 0.578125f, 1.0f / 512.0f},
        {1280, 720, 0, 4.0f / 3.0f, 1.0f, 960, 720, 4.0f / 3.0f, 768.0f / 720.0f, 0.0f, 0.0f, 0.0f, 0.0f,
         1.0f / 384.0f / (4.0f / 3.0f)},
        {640, 480, 0, 16.0f / 9.0f, 1.0f, 640, 360, 640.0f / 360.0f, 768.0f / 360.0f, -80.0f, 0.0f, 0.25f, 0.0f,
         1.0f / (384.0f * 640.0f / 360.0f)},
        {960, 720, 0, 0.0f, 3.0f, 320, 240, 4.0f / 3.0f, 768.0f / 240.0f, 0.0f, 0.0f, 0.0f, 0.0f,
         1.0f / 512.0f},
        // A pixel size below 1 counts as 1.
        {960, 720, 0, 0.0f, 0.5f, 960, 720, 4.0f / 3.0f, 768.0f / 720.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f / 512.0f},
        {1280, 720, 0, 0.0f, 1.0f, 1280, 720, 1280.0f / 720.0f, 768.0f / 720.0f, -160.0f, 0.0f, 0.25f, 0.0f,
         1.0f / 682.6667f},
        {1024, 768, 0, 0.0f, 1.0f, 1024, 768, 4.0f / 3.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f / 512.0f},
    };
    // All rows run on the same game object, so each row has to set every option it depends on; one
    // left out would keep the previous row's value.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " tate " << c.tate << " aspect " << c.fixedAspect
                                        << " pixel " << c.pixelSize);
        game->Fullscreen = false;
        game->WidthWindowed = c.w;
        game->HeightWindowed = c.h;
        game->Tate = c.tate;
        game->FixedAspectRatio = c.fixedAspect;
        game->PixelSize = c.pixelSize;
        // The options are plain fields; nothing derived from them changes until this call.
        game->UpdateGameDimensions();
        // The back buffer keeps the window's size in every row, even where rotation, a fixed
        // aspect or big pixels change the game area.
        EXPECT_EQ(game->BackBufferWidth, c.w);
        EXPECT_EQ(game->BackBufferHeight, c.h);
        EXPECT_EQ(game->GameWidth, c.gameW);
        EXPECT_EQ(game->GameHeight, c.gameH);
        EXPECT_NEAR(game->GameAspect, c.aspect, 1e-5f);
        EXPECT_NEAR(game->CanvasScaleX, c.scale, 1e-5f);
        // The canvas is scaled evenly, so both factors must be exactly equal and one expected
        // value is enough.
        EXPECT_EQ(game->CanvasScaleY, game->CanvasScaleX);
        EXPECT_NEAR(game->CanvasOffsetX, c.offX, 1e-3f);
        EXPECT_NEAR(game->CanvasOffsetY, c.offY, 1e-3f);
        EXPECT_NEAR(game->CanvasMarginX, c.marginX, 1e-5f);
        EXPECT_NEAR(game->CanvasMarginY, c.marginY, 1e-5f);
        // These values are around 0.002, so the tolerance is much tighter than for the others;
        // 1e-5 would already be half a percent.
        EXPECT_NEAR(game->CanvasInvWidth, c.invW, 1e-7f);
    }
}

TEST_F(VideoOptionsTest, WindowedRequestAtDesktopSizeBecomesFullscreenAndFxaaIsClamped)
{
    // The third argument asks for a window, but the size equals the monitor's, so the request
    // lands in the fullscreen fields. The last argument is the FXAA level, held within 0 to 4: 7
    // becomes 4 here and -2 becomes 0 below.
    game->SetAllVideoOptions(1920, 1080, false, false, true, true, 0, 7);
    EXPECT_TRUE(game->Fullscreen);
    EXPECT_EQ(game->WidthFullscreen, 1920);
    EXPECT_EQ(game->HeightFullscreen, 1080);
    EXPECT_EQ(game->FXAA, 4);
    EXPECT_TRUE(game->IsWindowedFullscreen());

    // Smaller than the desktop, so it stays a window and the size goes to the windowed fields.
    game->SetAllVideoOptions(800, 600, false, false, true, true, 0, -2);
    EXPECT_FALSE(game->Fullscreen);
    EXPECT_EQ(game->WidthWindowed, 800);
    EXPECT_EQ(game->FXAA, 0);
    EXPECT_FALSE(game->IsWindowedFullscreen());
}

TEST_F(VideoOptionsTest, RotatedWindowWithTheDesktopsAreaCountsAsWindowedFullscreen)
{
    // The monitor stands upright while the request is 1920 x 1080. Width and height match only
    // when swapped, so Fullscreen stays off, yet both hold 2,073,600 pixels and the window still
    // counts as covering the desktop.
    game->PrimaryMonitorWidth = 1080;
    game->PrimaryMonitorHeight = 1920;
    game->SetAllVideoOptions(1920, 1080, false, false, false, false, 1, 0);
    EXPECT_FALSE(game->Fullscreen);
    EXPECT_TRUE(game->IsWindowedFullscreen());
}

TEST(FinalPassAspectTest, ViewportTable)
{
    struct Case
    {
        // A fixed aspect of zero or less leaves the choice to the game's own aspect.
        f32 fixed, gameAspect;
        i32 tate;
        f32 w, h;
        // Left, top, width and height as fractions of the back buffer, not pixels.
        f32 expect[4];
    };
    // A 4:3 picture on a 16:9 buffer takes (4/3) / (16/9) = 0.75 of the width, and half of the
    // remaining 0.25 goes to each side. Turned, its aspect is 3/4, so the width is 0.75 / (16/9) =
    // 0.421875 and the left edge (1 - 0.421875) / 2 = 0.2890625. A 2:1 picture on a square buffer
    // takes half the height instead, starting at 0.25.
    const Case cases[] = {
        {4.0f / 3.0f, 16.0f / 9.0f, 0, 1920, 1080, {0.125f, 0.0f, 0.75f, 1.0f}},
        {4.0f / 3.0f, 16.0f / 9.0f, 1, 1920, 1080, {0.2890625f, 0.0f, 0.421875f, 1.0f}},
        {2.0f, 1.0f, 0, 1600, 800, {0.0f, 0.0f, 1.0f, 1.0f}},
        // No fixed aspect: the game's own; a taller picture gets bars above
        // and below.
        {0.0f, 16.0f / 9.0f, 0, 1920, 1080, {0.0f, 0.0f, 1.0f, 1.0f}},
        {-1.0f, 2.0f, 0, 1000, 1000, {0.0f, 0.25f, 1.0f, 0.5f}},
        // A negative odd rotation does not turn the picture.
        {4.0f / 3.0f, 1.0f, -1, 1920, 1080, {0.125f, 0.0f, 0.75f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        f32 v[4];
        ZBaseGame::ComputeFinalPassViewport(c.fixed, c.gameAspect, c.tate, c.w, c.h, v);
        // c refers to an element of the array itself, so its distance from the start is the row
        // number.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(v[i], c.expect[i], 1e-6f) << "case " << (&c - cases) << " field " << i;
    }
}

TEST_F(VideoOptionsTest, CursorMapsFromTheClientAreaIntoTheGameArea)
{
    struct Case
    {
        i32 w, h, tate;
        f32 pixelSize;
        // Turns on fullscreen, the borderless window and its stretching together.
        bool stretched;
        f32 clientX, clientY;
        f32 gameX, gameY;
    };
    // In the turned rows a point 100 pixels right of the client centre keeps x at 360 and lowers y
    // from 640 to 540. With a pixel size of 3, client 480, 360 becomes 160, 120. In the stretched
    // row 1920 desktop pixels cover 1280 of the back buffer, so x 1920 gives 1280 and y 540 gives
    // 360.
    const Case cases[] = {
        // Plain: client pixels are game pixels.
        {800, 600, 0, 1.0f, false, 10.0f, 20.0f, 10.0f, 20.0f},
        // Quarter turn: the centre stays the centre; right of it is above it.
        {1280, 720, 1, 1.0f, false, 640.0f, 360.0f, 360.0f, 640.0f},
        {1280, 720, 1, 1.0f, false, 740.0f, 360.0f, 360.0f, 540.0f},
        // Big pixels: the corner is the corner, the centre the centre.
        {960, 720, 0, 3.0f, false, 0.0f, 0.0f, 0.0f, 0.0f},
        {960, 720, 0, 3.0f, false, 480.0f, 360.0f, 160.0f, 120.0f},
        // Stretched over a 1920 x 1080 desktop: its right edge is the back
        // buffer's.
        {1280, 720, 0, 1.0f, true, 1920.0f, 540.0f, 1280.0f, 360.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        game->Fullscreen = c.stretched;
        game->FullscreenWindowed = c.stretched;
        game->FullscreenWindowedStretch = c.stretched;
        // Both pairs of sizes are filled so that the back buffer is c.w x c.h whichever mode the
        // row selects.
        game->WidthWindowed = game->WidthFullscreen = c.w;
        game->HeightWindowed = game->HeightFullscreen = c.h;
        game->Tate = c.tate;
        game->PixelSize = c.pixelSize;
        game->UpdateGameDimensions();
        // No row expects -1, so a coordinate the call failed to write would show up.
        f32 out[2] = {-1.0f, -1.0f};
        // The call returns the array it was given, so it can be used directly in an expression.
        EXPECT_EQ(game->ClientToGamePosition(c.clientX, c.clientY, out), out);
        EXPECT_NEAR(out[0], c.gameX, 1e-3f);
        EXPECT_NEAR(out[1], c.gameY, 1e-3f);
    }
    // No window: the cursor counts as the client area's corner.
    game->Tate = 0;
    game->PixelSize = 1.0f;
    game->Fullscreen = false;
    game->WidthWindowed = 800;
    game->HeightWindowed = 600;
    game->UpdateGameDimensions();
    f32 out[2];
    game->GetCursorGamePosition(out);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
}

TEST_F(VideoOptionsTest, PassesAndGroupsInTheirOrderWithTheFinalPassSettings)
{
    game->BackgroundColor[0] = 1.0f;
    game->BackgroundColor[1] = 0.5f;
    game->BackgroundColor[2] = 0.0f;
    game->BackgroundColor[3] = 1.0f;
    game->FixedAspectRatio = 4.0f / 3.0f;
    game->WidthWindowed = 1920;
    game->HeightWindowed = 1080;
    // Makes the desktop larger than the window, so that the 1920 x 1080 window does not match its
    // size.
    game->PrimaryMonitorWidth = 2560;
    game->UpdateGameDimensions();

    // Passes are appended as these calls are made, so the order of the calls is the drawing order.
    // Each target setter must come before the passes that draw into its target.
    game->SetPreHUDDefaultRenderTarget();
    game->CreateRenderPasses();
    game->SetFinalDefaultRenderTarget();
    game->CreateHUDRenderPasses();
    game->SetActualDefaultRenderTarget();
    game->CreateFinalRenderPass();
    game->CreateRenderGroups();
    // Comes after the passes and the groups, since it joins the two.
    game->AssignGroupsToPasses();
    game->AssignGroupsToPasses();  // a second time changes nothing

    ZRenderer* r = ZRenderer::GetInstance();
    EXPECT_EQ(Names(r->GetPasses()),
              (std::vector<std::string>{"__ZOLT_PreHUD_RT_Setter", "__ZOLT_Default_Pass", "__ZOLT_Final_RT_Setter",
                                        "__ZOLT_PreHUD_Pass", "__ZOLT_HUD_Pass", "__ZOLT_Menu_Pass",
                                        "__ZOLT_Console_Pass", "__ZOLT_Actual_RT_Setter", "__ZOLT_Final_Pass"}));
    EXPECT_EQ(GroupNames(r->GetGroups()),
              (std::vector<std::string>{
                  "__ZOLT_Default_Group", "__ZOLT_Default_Backdrop_Group", "__ZOLT_Default_Alpha_Group",
                  "__ZOLT_PreHUD_Group", "__ZOLT_HUD_Group", "__ZOLT_HUD_Glyph_Group", "__ZOLT_Menu_Backdrop_Group",
                  "__ZOLT_Menu_Underlay_Group", "__ZOLT_Default_Title_Screen_Group", "__ZOLT_Menu_Group",
                  "__ZOLT_Menu_Glyph_Group", "__ZOLT_Console_Backdrop_Group", "__ZOLT_Console_Group",
                  "__ZOLT_Console_Glyph_Group", "__ZOLT_Final_Group"}));

    // The groups are listed in their order within the pass, which the comparison checks too.
    struct Assignment
    {
        const char* pass;
        std::vector<std::string> groups;
    };
    // Names alone do not tell the pass: __ZOLT_Default_Title_Screen_Group belongs to the menu
    // pass, between the menu underlay and the menu itself.
    const Assignment assignments[] = {
        {"__ZOLT_PreHUD_RT_Setter", {}},
        {"__ZOLT_Default_Pass", {"__ZOLT_Default_Group", "__ZOLT_Default_Backdrop_Group", "__ZOLT_Default_Alpha_Group"}},
        {"__ZOLT_PreHUD_Pass", {"__ZOLT_PreHUD_Group"}},
        {"__ZOLT_HUD_Pass", {"__ZOLT_HUD_Group", "__ZOLT_HUD_Glyph_Group"}},
        {"__ZOLT_Menu_Pass",
         {"__ZOLT_Menu_Backdrop_Group", "__ZOLT_Menu_Underlay_Group", "__ZOLT_Default_Title_Screen_Group",
          "__ZOLT_Menu_Group", "__ZOLT_Menu_Glyph_Group"}},
        {"__ZOLT_Console_Pass",
         {"__ZOLT_Console_Backdrop_Group", "__ZOLT_Console_Group", "__ZOLT_Console_Glyph_Group"}},
        {"__ZOLT_Final_Pass", {"__ZOLT_Final_Group"}},
    };
    for (const Assignment& a : assignments)
    {
        ZRenderPass* pass = r->FindPass(ZHashedString(a.pass));
        // Has to be an ASSERT, because the next line follows the pointer.
        ASSERT_NE(pass, nullptr) << a.pass;
        EXPECT_EQ(GroupNames(pass->groups), a.groups) << a.pass;
    }

    // Only the final pass may clear its colour; a clear in a later pass that shares a target would
    // wipe out what was drawn there before.
    for (ZRenderPass* pass : r->GetPasses())
        EXPECT_EQ(pass->clearColor, pass->name == ZHashedString("__ZOLT_Final_Pass")) << pass->name.GetString();
    ZRenderPass* final = r->FindPass(ZHashedString("__ZOLT_Final_Pass"));
    // Alpha, red, green, blue from the top byte down. Green 0.5 * 255 = 127.5 is cut to 127, or
    // 0x7F, rather than rounded up.
    EXPECT_EQ(final->clearColorValue, 0xFFFF7F00u);
    EXPECT_NEAR(final->viewport[0], 0.125f, 1e-6f);
    EXPECT_NEAR(final->viewport[2], 0.75f, 1e-6f);

    // A change of the screen dimensions refits the viewport.
    game->FixedAspectRatio = 0.0f;
    // The pass is not created again: the same object is updated in place. Without a fixed aspect
    // the picture has the back buffer's own shape, so the side bars vanish.
    game->UpdateGameDimensions();
    EXPECT_NEAR(final->viewport[0], 0.0f, 1e-6f);
    EXPECT_NEAR(final->viewport[2], 1.0f, 1e-6f);
}

TEST_F(VideoOptionsTest, AGamesOwnPassKeepsItsPlace)
{
    // Adds a pass under the engine's own name before calling the base class. The base must notice
    // the name and add no second one.
    class OwnPassGame : public ZBaseGame
    {
    public:
        void CreateRenderPasses() override
        {
            ZRenderer::GetInstance()->GetPasses().Add(new ZRenderPass(ZHashedString("__ZOLT_Default_Pass")));
            ZBaseGame::CreateRenderPasses();
        }
    };
    // SetUp has already made a plain ZBaseGame, which must go before an OwnPassGame can become the
    // game instance. The fixture's game pointer is invalid from here on.
    ResetGameSingletons();
    OwnPassGame* own = ZCore::GetGameInstance<OwnPassGame>();
    own->DoLogging = false;
    // The passes are created before the target setter, the reverse of the usual order, so the
    // game's own pass has to remain first.
    own->CreateRenderPasses();
    own->SetPreHUDDefaultRenderTarget();
    EXPECT_EQ(Names(ZRenderer::GetInstance()->GetPasses()),
              (std::vector<std::string>{"__ZOLT_Default_Pass", "__ZOLT_PreHUD_RT_Setter"}));
}

TEST_F(VideoOptionsTest, WindowProcedureMessages)
{
    game->WidthWindowed = 800;
    game->HeightWindowed = 600;
    game->UpdateGameDimensions();
    // One message object serves all the steps, so width and height keep their last values until
    // they are set again.
    ZWindowMessage m;

    // A settled resize to the game size changes nothing; another size is
    // applied.
    m.type = ZWindowMessageType::ExitSizeMove;
    m.width = 800;
    m.height = 600;
    game->WindowProc(m);
    EXPECT_EQ(game->WidthWindowed, 800);
    m.width = 1024;
    m.height = 768;
    game->WindowProc(m);
    EXPECT_EQ(game->WidthWindowed, 1024);
    EXPECT_EQ(game->GameHeight, 768);

    // Maximising applies the new size and is remembered; the next restore
    // applies its size and forgets it; a plain restore does nothing.
    m.type = ZWindowMessageType::SizeMaximized;
    m.width = 1200;
    m.height = 900;
    game->WindowProc(m);
    EXPECT_TRUE(game->WasMaximized);
    EXPECT_EQ(game->GameWidth, 1200);
    // WasMaximized is still set from the step before, which is why this restore is applied.
    m.type = ZWindowMessageType::SizeRestored;
    m.width = 640;
    m.height = 480;
    game->WindowProc(m);
    EXPECT_FALSE(game->WasMaximized);
    EXPECT_EQ(game->GameWidth, 640);
    // The flag is clear by now, so this size is ignored and the width stays 640.
    m.width = 320;
    m.height = 240;
    game->WindowProc(m);
    EXPECT_EQ(game->GameWidth, 640);

    // Activation asks the input handler to take its devices back (pads
    // on again) at the next poll; deactivation switches the pads off.
    ZInputHandler* input = ZInputHandler::GetInstance();
    // Cleared first, so that a true afterwards can only come from the message.
    input->reenableXInput = false;
    m.type = ZWindowMessageType::Activate;
    game->WindowProc(m);
    EXPECT_TRUE(input->reenableXInput);
    m.type = ZWindowMessageType::Inactive;
    game->WindowProc(m);
    EXPECT_FALSE(input->xinputEnabled);

    // Close asks the loop to end.
    ASSERT_TRUE(ZPlatform::InitEvents());
    m.type = ZWindowMessageType::Close;
    game->WindowProc(m);
    // False from PumpMessages is the signal on which the main loop ends.
    EXPECT_FALSE(game->PumpMessages());
}

TEST_F(VideoOptionsTest, FramesThroughTheEnginePassesClearTheBarsToTheBackgroundColour)
{
    // A square picture on a 64 x 32 back buffer: bars left and right.
    game->WidthWindowed = 64;
    game->HeightWindowed = 32;
    game->FixedAspectRatio = 1.0f;
    game->BackgroundColor[0] = 1.0f;
    game->BackgroundColor[1] = 0.0f;
    game->BackgroundColor[2] = 0.0f;
    game->BackgroundColor[3] = 1.0f;
    // The square picture gets the full height of 32 and so 32 of the 64 columns, leaving 16 for
    // each bar.
    game->UpdateGameDimensions();
    game->InitRenderer();
    ZRenderer* renderer = ZRenderer::GetInstance();
    ASSERT_TRUE(renderer->IsInitialised());
    game->SetPreHUDDefaultRenderTarget();
    game->CreateRenderPasses();
    game->SetFinalDefaultRenderTarget();
    game->CreateHUDRenderPasses();
    game->SetActualDefaultRenderTarget();
    game->CreateFinalRenderPass();
    game->CreateRenderGroups();
    game->AssignGroupsToPasses();
    game->LoadEngineAssets();

    for (int frame = 0; frame < 3; ++frame)
    {
        renderer->BeginScene();
        ZRenderPasses(renderer, ZHashedString(""));
        renderer->EndScene();
    }
    // One u32 per pixel, row after row; the size passed to ReadPixels is in bytes.
    std::vector<u32> pixels(64 * 32);
    ASSERT_TRUE(renderer->GetDevice()->ReadPixels(renderer->GetBackBuffer(), pixels.data(), 64 * 32 * 4));
    // Left and right bars (the picture spans x 16..47).
    EXPECT_EQ(pixels[16 * 64 + 2], 0xFFFF0000u);
    // Row 16, columns 2 and 61, lie well inside the bars. The value is opaque red, the background
    // colour set above.
    EXPECT_EQ(pixels[16 * 64 + 61], 0xFFFF0000u);
    // The entities go while the renderer and the engine assets they draw with still exist.
    game->DestroyMappedEntities(false);
    game->ReleaseEngineAssets();
}

namespace
{
// Differs from the engine's game object in this one answer, so any difference in the test below
// comes from it.
class NoBackdropGame : public ZBaseGame
{
public:
    bool UsesDepthBackdrop() override { return false; }
};
}  // namespace

TEST_F(VideoOptionsTest, EngineAssetsHoldTheDepthBackdropUnlessTheGameDoesWithoutIt)
{
    // The engine's entity classes, as start-up registers them.
    ZEntityFactoryList().AddUnique(&CreateEngineEntityByType);
    for (const bool uses : {true, false})
    {
        SCOPED_TRACE(uses);
        // Each round needs a game object of another class, so the previous one has to go first,
        // together with its renderer and groups.
        ResetGameSingletons();
        ZBaseGame* g = uses ? ZCore::GetGameInstance<ZBaseGame>() : ZCore::GetGameInstance<NoBackdropGame>();
        g->DoLogging = false;
        g->WidthWindowed = 32;
        g->HeightWindowed = 32;
        g->UpdateGameDimensions();
        g->InitRenderer();
        ASSERT_TRUE(ZRenderer::GetInstance()->IsInitialised());
        // The groups must exist before LoadEngineAssets, which puts the backdrop's quad into one
        // of them.
        g->CreateRenderGroups();
        g->SetPreHUDDefaultRenderTarget();
        g->SetFinalDefaultRenderTarget();
        g->SetActualDefaultRenderTarget();
        g->LoadEngineAssets();

        const auto* entry = g->EntityMap.Find(ZHashedString("Depth Backdrop"));
        // The map entry must be there exactly when the game uses the backdrop.
        ASSERT_EQ(entry != nullptr, uses);
        // The group itself exists in both rounds; only its contents differ.
        ZRenderGroup* backdrops = ZRenderer::GetInstance()->FindGroup(ZHashedString("__ZOLT_Default_Backdrop_Group"));
        ASSERT_NE(backdrops, nullptr);
        if (uses)
        {
            ASSERT_NE(entry->value, nullptr);
            ASSERT_EQ(backdrops->drawables.Count(), 1u);
            // The cast gives null for a shader of another class, so this checks the kind of the
            // shader and not merely that one is set.
            EXPECT_NE(dynamic_cast<ZDepthBackdropShader*>(backdrops->drawables[0]->shader), nullptr);
        }
        else
        {
            EXPECT_EQ(backdrops->drawables.Count(), 0u);
        }
        // Destroying the entity takes its quad out of the group.
        g->DestroyMappedEntities(false);
        // The group outlives the entities, so the pointer found earlier can still be read here.
        EXPECT_EQ(backdrops->drawables.Count(), 0u);
        g->ReleaseEngineAssets();
    }
}

// A start whose game window cannot be made after its display check (here a
// video driver that gives no OpenGL window) ends there, as the check ends:
// one line naming what failed, status 1, nothing more read or written.
TEST(StartCannotDrawDeathTest, AStartWhoseWindowCannotBeMadeEndsThereWithOneLine)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The driver is chosen inside the child, so the parent's environment stays as it was. If init
    // returned, the child would exit with 0 and fail the test. The pattern is matched against the
    // error output, with the text in brackets left open because it depends on the platform.
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            ResetGameSingletons();
            ZBaseGame* game = ZCore::GetGameInstance<ZBaseGame>();
            game->DoLogging = false;
            game->Fullscreen = false;
            game->WidthWindowed = 640;
            game->HeightWindowed = 360;
            game->StartEndsWhenCannotDraw = true;
            game->init();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(1), "No display to show the game on: the game's window could not be made \\(.+\\)\\.\n");
}
