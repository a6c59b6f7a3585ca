// The first sign of the Meadow teaches the sword: its last page names the
// key that strikes (the one bound to "Interact"), and after the player
// binds another key to it on the controls' capture page, the sign names
// that key.
#include <string>

#include "GameRun.h"
#include "../input/InputTestUtil.h"
#include "components/ZDialogProviderComponent.h"
#include "ui/ZMenuMgr.h"

namespace
{
constexpr const char* kSign = "Ostrel_EntInst_00000012.zdd";

// Reads the sign from where the figure starts (turned to it, "Interact"
// and two more pages) and returns its last page's text, then closes it.
std::string ReadSignsLastPage(GameRun& run, ZEntity* sign)
{
    EXPECT_TRUE(run.Play("group Gameplay\n0.1 press MoveLeft 0.02\n0.3 press Interact\n"
                         "2.3 press Interact\n4.3 press Interact\n"));
    run.StepToEnd();
    run.StepFor(2.5f);  // typed out
    EXPECT_EQ(run.OpenDialog(), "MeadowSign");
    const std::string page = sign->GetComponent<ZDialogProviderComponent>()->text.GetText();
    EXPECT_TRUE(run.Play("group Gameplay\npress Interact\n"));
    EXPECT_TRUE(run.StepUntil([&] { return run.OpenDialog().empty(); }, 60)) << "the last page closes it";
    return page;
}

void SignNamesTheStrikeKey()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ZEntity* sign = GameRun::FindEntity(kSign);
    ASSERT_NE(sign, nullptr);
    run.StepFor(0.5f);

    EXPECT_NE(ReadSignsLastPage(run, sign).find("\"E swings your sword.\""), std::string::npos)
        << "the default key, E";

    // F bound to "Interact" on the capture page, as the bindings page opens
    // it for the row.
    ZMenuMgr::GetInstance()->OpenMenu(run.game->CreateBindingsMenu(ZHashedString("Gameplay"), ZHashedString("Interact")));
    ASSERT_TRUE(run.StepUntil([] { return GameRun::TopMenu() != nullptr && GameRun::MenusSettled(); }, 120));
    InjectKey(SDL_SCANCODE_F, true);
    run.StepFor(0.1f);
    InjectKey(SDL_SCANCODE_F, false);
    ASSERT_TRUE(run.StepUntil([] { return GameRun::TopMenu() == nullptr && GameRun::MenusSettled(); }, 120))
        << "the capture page closes on the key";

    const std::string page = ReadSignsLastPage(run, sign);
    EXPECT_NE(page.find("\"F swings your sword.\""), std::string::npos) << page;
    EXPECT_EQ(page.find("\"E swings"), std::string::npos) << page;
}

TEST(MeadowSignTest, TheFirstSignNamesTheKeyThatStrikesAndFollowsARebinding)
{
    RunGameInChild(&SignNamesTheStrikeKey);
}
} // namespace
