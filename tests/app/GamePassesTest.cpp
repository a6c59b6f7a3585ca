// The game's render passes and groups: their order, the groups each pass
// draws, and what is switched off at creation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../game/GameObjectTestUtil.h"
#include "game/app/OstrelGame.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"

namespace
{
// Gives a hashed name as text for comparing and printing. GetString is checked for null because
// building a std::string from a null pointer is undefined; an id without text becomes "" and shows
// up as a plain mismatch.
std::string Name(ZHashedString id)
{
    const char* text = id.GetString();
    return text ? text : "";
}

// Gives every test a freshly set-up game. The singletons are reset both before and after a test,
// so passes, groups and switches changed by one test don't carry over into the next. The two
// pointers are borrowed from the singletons, and the fixture never deletes them.
class GamePassesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGameSingletons();
        // Fetched after the reset, so the pointer belongs to the instance the steps below set up.
        game = OstrelGame::GetInstance();
        game->DoLogging = false;
        // The engine's eight steps, in the order its start-up runs them.
        game->SetPreHUDDefaultRenderTarget();
        game->CreateRenderPasses();
        game->SetFinalDefaultRenderTarget();
        game->CreateHUDRenderPasses();
        game->SetActualDefaultRenderTarget();
        game->CreateFinalRenderPass();
        game->CreateRenderGroups();
        // Comes last because it joins passes and groups that the earlier steps have created.
        game->AssignGroupsToPasses();
        renderer = ZRenderer::GetInstance();
    }
    void TearDown() override { ResetGameSingletons(); }
    OstrelGame* game = nullptr;
    ZRenderer* renderer = nullptr;
};
} // namespace

TEST_F(GamePassesTest, TwentyNinePassesInDrawingOrder)
{
    // The order is part of the check: the vectors are compared element by element, so a pass that
    // is moved, renamed, added or dropped fails the test. A new pass needs its place here and a
    // new count below.
    const std::vector<std::string> expected = {
        "__ZOLT_PreHUD_RT_Setter", "Clear Pass",         "HUD Clear Pass",       "HUD Backdrop Pass",
        "World Layer 0 Pass",      "World Layer 1 Pass", "World Sprites Pass",   "Debug Background Pass",
        "World Layer 2 Pass",      "Wipe Pass",          "Static Pass",          "HUD Pass",
        "Tuner Back Pass",         "Tuner Ball Pass",    "NTSC Pass",            "Composite Pass",
        "Glass Terms Pass",        "__ZOLT_Default_Pass",     "Camera Effects Pass", "Downsample Pass",     "Upsample Pass",
        "EDITOR Pass",             "__ZOLT_Final_RT_Setter", "__ZOLT_PreHUD_Pass", "__ZOLT_HUD_Pass",
        "__ZOLT_Menu_Pass",        "__ZOLT_Console_Pass", "__ZOLT_Actual_RT_Setter", "__ZOLT_Final_Pass"};
    std::vector<std::string> names;
    for (ZRenderPass* pass : renderer->GetPasses())
        names.push_back(Name(pass->name));
    EXPECT_EQ(names, expected);

    // Running the steps again finds every pass and group: nothing doubles.
    game->CreateRenderPasses();
    game->CreateRenderGroups();
    game->AssignGroupsToPasses();
    EXPECT_EQ(renderer->GetPasses().Count(), 29u);
}

TEST_F(GamePassesTest, EachPassDrawsItsGroupsInOrder)
{
    // One pass and the full list of groups it must hold, in drawing order.
    struct Case
    {
        const char* pass;
        std::vector<std::string> groups;
    };
    // Passes are looked up by name, so the order of the rows is free, but the order of groups
    // within a row is not. An empty list, as for the Clear Pass, demands that the pass holds no
    // group.
    const Case cases[] = {
        {"HUD Clear Pass", {"HUD Clear Group"}},
        {"World Layer 0 Pass", {"World Layer 0 Group"}},
        {"World Layer 1 Pass", {"World Layer 1 Group"}},
        {"World Layer 2 Pass", {"World Layer 2 Group"}},
        {"Debug Background Pass", {"Debug Background Group"}},
        {"World Sprites Pass", {"World Sprites Group"}},
        {"Wipe Pass", {"Wipe Group"}},
        {"HUD Backdrop Pass", {"HUD Backdrop Group"}},
        {"Static Pass", {"Static Group"}},
        {"HUD Pass", {"Font Group", "Glyph Group"}},
        {"Tuner Back Pass", {"Tuner Back Group"}},
        {"Tuner Ball Pass", {"Tuner Ball Group"}},
        {"NTSC Pass", {"NTSC Group"}},
        {"Composite Pass", {"Composite Group"}},
        {"Glass Terms Pass", {"Screen Group"}},
        {"__ZOLT_Default_Pass",
         {"Screen Group", "VTL Mesh Group", "__ZOLT_Default_Group", "__ZOLT_Default_Backdrop_Group",
          "__ZOLT_Default_Alpha_Group", "No CRT Group"}},
        {"Camera Effects Pass", {"Camera Effects Group"}},
        {"Downsample Pass", {"Downsample Group"}},
        {"Upsample Pass", {"Upsample Group"}},
        {"EDITOR Pass", {"EDITOR Objects"}},
        {"__ZOLT_Menu_Pass",
         {"__ZOLT_Menu_Backdrop_Group", "__ZOLT_Menu_Underlay_Group", "__ZOLT_Default_Title_Screen_Group",
          "__ZOLT_Menu_Group", "__ZOLT_Menu_Glyph_Group"}},
        {"Clear Pass", {}},
    };
    u32 assignments = 0;
    for (const Case& c : cases)
    {
        ZRenderPass* pass = renderer->FindPass(ZHashedString(c.pass));
        // Stops the test here, since the loop below would dereference a null pass.
        ASSERT_NE(pass, nullptr) << c.pass;
        std::vector<std::string> groups;
        for (ZRenderGroup* group : pass->groups)
            groups.push_back(Name(group->name));
        EXPECT_EQ(groups, c.groups) << c.pass;
    }
    // Sums over every pass, not just the table's. The 22 rows account for 31 assignments, so the
    // seven passes without a row must hold the other 7 between them; a group added to one of those
    // changes the total too.
    for (ZRenderPass* pass : renderer->GetPasses())
        assignments += pass->groups.Count();
    EXPECT_EQ(assignments, 38u);
    // Sprites join the sprite group between world layers 1 and 2.
    ZHashedString sprites;
    game->GetSpriteGroupName(sprites);
    EXPECT_EQ(Name(sprites), "World Sprites Group");
}

TEST_F(GamePassesTest, DisabledAtCreationAndNoGamePassClearsYet)
{
    for (ZRenderPass* pass : renderer->GetPasses())
    {
        const std::string name = Name(pass->name);
        EXPECT_EQ(pass->enabled, name != "EDITOR Pass") << name;
        // The set-up gives the clear pass its colour clear with its target.
        if (name.rfind("__ZOLT_", 0) != 0)
        {
            // Only names that don't start with "__ZOLT_" get here: "HUD Pass" is checked,
            // "__ZOLT_HUD_Pass" is not.
            EXPECT_FALSE(pass->clearColor) << name;
            EXPECT_EQ(pass->targets.Count(), 0u) << name;
        }
    }
    // The Default Pass draws both of these groups, so exactly one of the two starts enabled.
    EXPECT_FALSE(renderer->FindGroup(ZHashedString("No CRT Group"))->enabled);
    EXPECT_TRUE(renderer->FindGroup(ZHashedString("Screen Group"))->enabled);
}

TEST_F(GamePassesTest, CRTSwitchInOneCall)
{
    ZRenderPass* ntsc = renderer->FindPass(ZHashedString("NTSC Pass"));
    ZRenderPass* composite = renderer->FindPass(ZHashedString("Composite Pass"));
    ZRenderGroup* screen = renderer->FindGroup(ZHashedString("Screen Group"));
    ZRenderGroup* plain = renderer->FindGroup(ZHashedString("No CRT Group"));
    ZRenderPass* effects = renderer->FindPass(ZHashedString("Camera Effects Pass"));
    // With a nonzero amount set, only the CRT switch decides whether the effects pass runs.
    game->ForceCameraEffects = true;
    game->CameraEffects = 0.5f;
    // Ending on false again shows that switching off also works after the CRT has been on.
    for (bool on : {false, true, false})
    {
        // The handler takes no argument, so the flag has to hold its new value before the call.
        game->CRTSim = on;
        OstrelGame::OnCRTSimChanged();
        EXPECT_EQ(ntsc->enabled, on);
        EXPECT_EQ(composite->enabled, on);
        EXPECT_EQ(screen->enabled, on);
        EXPECT_EQ(plain->enabled, !on);
        // The camera-effects amount is 0 without the CRT.
        EXPECT_EQ(effects->enabled, on);
    }
}
