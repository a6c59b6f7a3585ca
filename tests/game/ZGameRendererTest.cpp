// The game object's side of the renderer: start-up on the windowed size
// with the hooks registered, and the render step resetting a lost device.
#include <string>
#include <vector>

#include "GameObjectTestUtil.h"

namespace
{
// Drives the game's renderer start-up and its recovery from a lost device through plain Render
// calls. HookedGame writes each renderer callback into calls, and the fixture clears the
// singletons around each test, so the list starts empty. The device test simulates a loss, renders
// while it lasts, ends it and renders again. The last test needs no renderer: it builds the
// warning text from localised strings.
class HookedGame : public ZBaseGame
{
public:
    void OnPreResetRenderer() override { calls.push_back("pre"); }
    void OnPostResetRenderer() override { calls.push_back("post"); }
    void OnLostDevice() override { calls.push_back("lost"); }
    std::vector<std::string> calls;
};

class GameRendererTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetGameSingletons(); }
    void TearDown() override { ResetGameSingletons(); }
    ScopedHome home;
};
}  // namespace

TEST_F(GameRendererTest, LostDeviceIsResetByTheRenderStep)
{
    HookedGame* game = ZCore::GetGameInstance<HookedGame>();
    game->WidthWindowed = 64;
    game->HeightWindowed = 48;
    game->InitRenderer();
    ZRenderer* renderer = ZRenderer::GetInstance();
    ASSERT_TRUE(renderer->IsInitialised());
    EXPECT_EQ(renderer->GetBackBufferWidth(), 64);
    EXPECT_EQ(renderer->GetBackBufferHeight(), 48);
    EXPECT_TRUE(renderer->IsPresented());  // the blank scene

    renderer->DebugSimulateDeviceLoss();
    game->Render();  // presents: the loss is seen
    EXPECT_TRUE(renderer->IsDeviceLostAndCannotRender());
    game->Render();  // still lost: the reset attempt fails
    renderer->EndSimulatedDeviceLoss();
    game->Render();  // the reset succeeds
    EXPECT_FALSE(renderer->IsDeviceLost());
    // Over the three Renders the loss hook ran twice and the post-reset hook once; the pre-reset
    // hook never ran.
    EXPECT_EQ(game->calls, (std::vector<std::string>{"lost", "lost", "post"}));
    game->Render();
    EXPECT_FALSE(renderer->IsDeviceLost());
}

TEST(GameRendererWarnings, TheBoxTextListsEveryWarningBetweenHeaderAndFooter)
{
    ZArray<ZHashedString> warnings;
    warnings.Add(ZHashedString("NoFloatTargets"));
    warnings.Add(ZHashedString("NoShaderModel3"));
    SetDefaultStrings("General", {{"D3DInitWarnings", "Header", "The display lacks:"},
                                  {"D3DInitWarnings", "Footer", "The game may look wrong."},
                                  {"D3DInitWarnings", "NoFloatTargets", "float targets"},
                                  {"D3DInitWarnings", "NoShaderModel3", "shader model 3"}});
    // Warnings keep the order of the array, one to a line, with a blank line after the header and
    // before the footer.
    EXPECT_STREQ(ZBaseGame::BuildInitWarningsText(warnings).GetText(),
                 "The display lacks:\n\nfloat targets\nshader model 3\n\nThe game may look wrong.");
    // No fixture cleans up here, so the strings set above are dropped by hand.
    ZLocMgr::DestroyInstance();
}
