// What follows a death, played through the real loop: the stick figure
// killed by the entry room's spike pit and by a walker of room (1, 0); the
// game-over text shown with the figure still drawn while the world's time
// stands still; the text confirmed with the Enter key or with Interact, as
// a player confirms it, and the journey begun again at the campaign's entry
// with full health, where the figure can be hurt again. A death left through
// the pause menu's Title leaves no dialog box on the title page.
#include <cmath>
#include <string>

#include "GameRun.h"
#include "components/ZHealthComponent.h"
#include "components/ZRenderableComponent.h"
#include "entity/ZEntityHost.h"
#include "entity/ZScriptLogic.h"
#include "game/world/CombatComponent.h"
#include "physics/ZPhysicsComponent.h"
#include "physics/ZSpatialComponent.h"
#include "render/ZShader.h"
#include "ui/ZEngineMenus.h"

namespace
{
constexpr const char* kGameOver = "GameOver";
// The walker pacing room (1, 0) on the way to the hole.
constexpr u32 kWalker = 0x24;
// The entry room's start point.
constexpr u32 kEntryStart = 0x10;

ZHealthComponent* Health(GameRun& run)
{
    return run.Player() ? run.Player()->GetComponent<ZHealthComponent>() : nullptr;
}

bool OnGround(GameRun& run)
{
    ZPhysicsComponent* physics = run.Player() ? run.Player()->GetComponent<ZPhysicsComponent>() : nullptr;
    return physics && physics->OnGround;
}

bool GameOverShown(GameRun& run)
{
    return run.OpenDialog() == kGameOver;
}

// From the entry room's floor: right to the middle of the pit and down onto
// its spikes, then on until the game-over text shows.
bool DieOnTheSpikes(GameRun& run)
{
    EXPECT_TRUE(run.InRoom(0, 0));
    if (!run.StepUntil([&] { return OnGround(run); }, 120))
        return false;
    run.Set("MoveRight", 1.0f);
    run.StepUntil([&] { return run.PlayerAt().x >= 106.0f; }, 240);
    run.Set("MoveRight", 0.0f);
    return run.StepUntil([&] { return GameOverShown(run); }, 300);
}

// On the floor of room (1, 0), two dozen pixels right of the walker (as if
// come from the hole's side): walks into it, again after each knock back,
// until the hearts are gone and the game-over text shows; the walker is
// what hurt the figure last.
bool DieByTheWalker(GameRun& run)
{
    if (!run.StartAt("Ostrel_Start", 0, 0) || !run.EnterRoom(1, 0))
        return false;
    ZEntity* walker = GameRun::FindByGuid(kWalker);
    EXPECT_NE(walker, nullptr);
    if (!walker)
        return false;
    run.PutPlayer(ZVector3(GameRun::PositionOf(walker).x + 24.0f, 176.0f, 0.0f));
    const ZHandle walkerHandle = ZHandle::FromObject(walker);
    const char* held = nullptr;
    const bool shown = run.StepUntil(
        [&] {
            if (GameOverShown(run))
                return true;
            const char* toward = GameRun::PositionOf(walker).x < run.PlayerAt().x ? "MoveLeft" : "MoveRight";
            if (toward != held)
            {
                if (held)
                    run.Set(held, 0.0f);
                run.Set(toward, 1.0f);
                held = toward;
            }
            return false;
        },
        60 * 30);
    if (held)
        run.Set(held, 0.0f);
    CombatComponent* combat = run.Player()->GetComponent<CombatComponent>();
    EXPECT_TRUE(combat && ResolveHandle(combat->GetTarget()) == ResolveHandle(walkerHandle))
        << "the walker did not deal the last hit";
    EXPECT_LT(run.PlayerAt().y, 180.0f) << "on the floor, not down a hole";
    return shown;
}

// The pixels an entity's drawables cover in the picture: the frame drawn as
// the game draws it against the same frame drawn again with them hidden.
int PixelsOf(GameRun& run, ZEntity* entity)
{
    ZRenderableComponent* renderable = entity ? entity->GetComponent<ZRenderableComponent>() : nullptr;
    if (!renderable)
    {
        ADD_FAILURE() << "nothing to look for";
        return 0;
    }
    run.Step(true);
    run.Draw();
    const game_run::Picture shown = run.ReadFrame();
    ZArray<ZDrawable*> hidden;
    for (const auto& entry : renderable->GetDrawables())
        if (entry.value && entry.value->enabled)
        {
            entry.value->enabled = false;
            hidden.Add(entry.value);
        }
    run.Draw();
    const game_run::Picture without = run.ReadFrame();
    for (ZDrawable* drawable : hidden)
        drawable->enabled = true;
    int differing = 0;
    for (size_t i = 0; i < shown.pixels.size() && i < without.pixels.size(); ++i)
        differing += shown.pixels[i] != without.pixels[i] ? 1 : 0;
    return differing;
}

bool FigureDrawn(GameRun& run)
{
    return PixelsOf(run, run.Player()) >= 10;
}

int BoxPixels(GameRun& run)
{
    return PixelsOf(run, ZEntityHost::Get()->FindNamedEntity(ZHashedString("Dialog Backdrop")));
}

struct DeathCase
{
    const char* what;
    bool (*die)(GameRun&);
    // The Enter key as the keyboard gives it, or the Interact control.
    bool enterKey;
};

void CheckDeathAndConfirm(const DeathCase& c)
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(c.die(run)) << "the game-over text never shows";
    ZHealthComponent* health = Health(run);
    ASSERT_NE(health, nullptr);
    EXPECT_LE(health->health, 0);

    // The text types in while the world's time stands still, the hit's
    // blink with it; the figure stays in the picture all the while.
    for (int i = 0; i < 4; ++i)
    {
        run.StepFor(0.25f);
        EXPECT_TRUE(FigureDrawn(run)) << "the figure vanished while the game-over text shows, " << i;
    }
    ASSERT_TRUE(GameOverShown(run)) << "the game-over text stays until it is confirmed";

    if (c.enterKey)
        ASSERT_TRUE(run.Play("group Menus\npress Accept 0.1\n"));
    else
        ASSERT_TRUE(run.Play("press Interact 0.1\n"));

    // The journey begins again at the campaign's entry: the entry room, its
    // start point, full health, the text gone, the figure on its feet and
    // in the picture.
    ZEntity* start = nullptr;
    const bool back = run.StepUntil(
        [&] {
            start = GameRun::FindByGuid(kEntryStart);
            return run.OpenDialog().empty() && run.MapName() == "Ostrel_Start" && run.InRoom(0, 0) && start &&
                   OnGround(run) && std::fabs(run.PlayerAt().x - GameRun::PositionOf(start).x) < 1.0f;
        },
        60 * 3);
    ASSERT_TRUE(back) << "not back at the entry within three seconds of confirming";
    health = Health(run);
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(health->health, health->maxHealth);
    run.StepFor(1.5f);
    EXPECT_EQ(health->health, health->maxHealth) << "hurt again at the start";
    EXPECT_TRUE(run.OpenDialog().empty());
    EXPECT_TRUE(FigureDrawn(run));
    run.ExpectRoomPicture("after the journey began again");

    // A whole figure again: the spikes kill it once more.
    ASSERT_TRUE(DieOnTheSpikes(run)) << "the figure can no longer be hurt";
}

TEST(GameOverTest, ConfirmingTheGameOverBeginsTheJourneyAgainWithFullHealth)
{
    const DeathCase cases[] = {
        {"the spike pit, confirmed with the Enter key", &DieOnTheSpikes, true},
        {"a walker, confirmed with Interact", &DieByTheWalker, false},
    };
    for (const DeathCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        RunGameInChild([&c] { CheckDeathAndConfirm(c); });
    }
}

// Dead, and off to the title by the pause menu's Title instead of
// confirming: the box of the game-over text does not stay on the title.
TEST(GameOverTest, TheTitleAfterADeathShowsNoDialogBox)
{
    RunGameInChild([] {
        ScopedHome home;
        GameRun run(home);
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(DieOnTheSpikes(run));
        run.StepFor(0.5f);
        ASSERT_GT(BoxPixels(run), 1000) << "the game-over text's box is not found in the picture";

        ASSERT_TRUE(run.PressMenu("Pause", "General"));
        ASSERT_TRUE(run.AcceptMenuEntry("Title"));
        ASSERT_NE(GameRun::TopMenuAs<ZConfirmationMenu>(), nullptr);
        ASSERT_TRUE(run.SelectMenuIndex(0));  // the confirmation's "Yes"
        ASSERT_TRUE(run.PressMenu("Accept"));
        ASSERT_TRUE(
            run.StepUntil([] { return GameRun::TopMenuAs<OstrelTitleMenu>() && GameRun::MenusSettled(); }, 600));
        run.StepFor(0.5f);
        EXPECT_EQ(BoxPixels(run), 0) << "a dialog box stays on the title";
    });
}
} // namespace
