// The keyboard in the running game, as a player types: keys typed into the
// open console act nowhere else, and a key tapped between two frames (down
// and up before the next poll, as at a low frame rate) counts once, in the
// console, the menus and the game; keys typed faster than the frames come
// in the order typed.
#include <SDL.h>

#include <string>

#include "GameRun.h"
#include "game/world/AttachmentInformantComponent.h"
#include "game/world/CombatComponent.h"
#include "game/world/PlayerComponents.h"
#include "input/InputTestUtil.h"
#include "physics/ZPhysicsComponent.h"

namespace
{
void Key(SDL_Scancode key, bool down)
{
    InjectKey(key, down);
}

// Down and up between two frames, then the frame.
void Tap(GameRun& run, SDL_Scancode key)
{
    Key(key, true);
    Key(key, false);
    run.Step();
}

// The game quick-started into the Meadow, the player on the floor, and the
// keyboard (not the replay) playing from here.
void StartWithTheKeyboard(GameRun& run)
{
    ASSERT_TRUE(run.Started());
    run.replay->TogglePlayback();
    run.StepFor(0.5f);
    ASSERT_TRUE(run.Player()->GetComponent<ZPhysicsComponent>()->OnGround);
}

// What the player is doing that a key could have started; empty when
// standing still.
std::string Acting(GameRun& run)
{
    PlayerBase* player = run.Player();
    if (CombatComponent::IsAttacking(player))
        return "attacking";
    if (AttachmentInformantComponent::IsThrowingOrDropping(player))
        return "throwing";
    if (player->GetComponent<CrouchComponent>()->Crouching)
        return "crouching";
    return player->GetComponent<ZPhysicsComponent>()->OnGround ? "" : "jumping";
}

void CheckConsoleBlocksGameControls()
{
    ScopedHome home;
    GameRun run(home);
    StartWithTheKeyboard(run);
    const f32 x = run.PlayerAt().x;
    const i32 ammo = run.DataValue("Ammo");
    ASSERT_GT(ammo, 0);

    Tap(run, SDL_SCANCODE_GRAVE);
    ASSERT_TRUE(run.game->Console.IsOpen());
    ASSERT_TRUE(run.game->IsPaused());
    // The other weapon, the sword, crouch, jump and a run, each held a while.
    for (SDL_Scancode key : {SDL_SCANCODE_C, SDL_SCANCODE_E, SDL_SCANCODE_S, SDL_SCANCODE_SPACE, SDL_SCANCODE_D})
    {
        Key(key, true);
        for (int frame = 0; frame < 12; ++frame)
        {
            run.Step();
            EXPECT_EQ(Acting(run), "") << SDL_GetScancodeName(key);
        }
        Key(key, false);
        run.Step();
    }
    EXPECT_STREQ(run.game->Console.GetEditLine(), "ces d");
    EXPECT_EQ(run.DataValue("Ammo"), ammo);
    EXPECT_EQ(run.PlayerAt().x, x);

    // Closed, the same keys play.
    Tap(run, SDL_SCANCODE_GRAVE);
    ASSERT_FALSE(run.game->Console.IsOpen());
    Key(SDL_SCANCODE_S, true);
    run.StepFor(0.1f);
    EXPECT_EQ(Acting(run), "crouching");
    Key(SDL_SCANCODE_S, false);
    run.StepFor(0.1f);
    Tap(run, SDL_SCANCODE_C);
    EXPECT_TRUE(run.StepUntil([&] { return run.DataValue("Ammo") == ammo - 1; }, 60));
    run.StepFor(1.0f);
    Tap(run, SDL_SCANCODE_E);
    EXPECT_EQ(Acting(run), "attacking");
}

void CheckATapBetweenPollsIsSeenOnce()
{
    ScopedHome home;
    GameRun run(home);
    StartWithTheKeyboard(run);

    // The game: one jump, the control down for one frame only.
    const ZControl* jump = ZControlMap::GetInstance()->GetControl(ZHashedString("Gameplay"), ZHashedString("Jump"));
    ASSERT_NE(jump, nullptr);
    Tap(run, SDL_SCANCODE_SPACE);
    EXPECT_EQ(jump->value, 1.0f);
    EXPECT_EQ(Acting(run), "jumping");
    run.Step();
    EXPECT_EQ(jump->value, 0.0f);
    ASSERT_TRUE(run.StepUntil([&] { return Acting(run).empty(); }, 120));

    // The console: a whole line typed between two frames, as a quick typist
    // at a low frame rate: every letter comes, once and in order (a key
    // tapped again waits a frame), and the line runs.
    ASSERT_FALSE(run.game->ShowFPS);
    Tap(run, SDL_SCANCODE_GRAVE);
    ASSERT_TRUE(run.game->Console.IsOpen());
    for (char c : std::string("set showfps true"))
    {
        const SDL_Scancode key =
            c == ' ' ? SDL_SCANCODE_SPACE : static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a'));
        Key(key, true);
        Key(key, false);
    }
    run.StepFor(0.5f);
    EXPECT_STREQ(run.game->Console.GetEditLine(), "set showfps true");
    Tap(run, SDL_SCANCODE_RETURN);
    EXPECT_TRUE(run.game->ShowFPS);
    Tap(run, SDL_SCANCODE_GRAVE);
    ASSERT_FALSE(run.game->Console.IsOpen());

    // The menus: the pause menu opens, its selection moves one entry down,
    // and it closes.
    Tap(run, SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(run.StepUntil([] { return GameRun::TopMenu() && GameRun::MenusSettled(); }, 120));
    const i32 selected = GameRun::TopMenu()->selected;
    Tap(run, SDL_SCANCODE_DOWN);
    run.StepFor(0.1f);
    EXPECT_EQ(GameRun::TopMenu()->selected, selected + 1);
    Tap(run, SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(run.StepUntil([] { return !GameRun::TopMenu() && GameRun::MenusSettled(); }, 120));
}
}  // namespace

TEST(GameKeysTest, ConsoleBlocksGameControls)
{
    RunGameInChild(&CheckConsoleBlocksGameControls);
}

TEST(GameKeysTest, ATapBetweenPollsIsSeenOnce)
{
    RunGameInChild(&CheckATapBetweenPollsIsSeenOnce);
}
