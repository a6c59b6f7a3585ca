// What follows a death, played through the real loop: the stick figure
// killed by the entry room's spike pit and by a walker of room (1, 0); the
// game-over text shown with the figure still drawn while the world's time
// stands still; the text confirmed with the Enter key its prompt names, as
// a player confirms it (Interact, which it does not name, leaves it; in
// its first second nothing closes it, nor a key held from before it showed),
// and the journey begun again at the campaign's entry
// with full health, where the figure can be hurt again. A death left through
// the pause menu's Title leaves no dialog box on the title page. After each
// kind of death (walkers on either side, the spikes at a run, in the air, on
// the ladder, in the pool, a key held through the text) the figure begins
// again whole and stands still at the entry; an inhabitant killed before is
// gone and one struck before can still be killed; the HUD's bar shows no
// inhabitant that is not there. Right held from the entry for two seconds,
// at the first start or through a death's text and the restart, kills no
// one.
#include <cmath>
#include <string>
#include <vector>

#include "GameRun.h"
#include "components/ZFacingComponent.h"
#include "components/ZFrobComponent.h"
#include "components/ZHealthComponent.h"
#include "components/ZRenderableComponent.h"
#include "entity/ZEntityHost.h"
#include "entity/ZScriptLogic.h"
#include "game/world/CombatComponent.h"
#include "game/world/WorldServices.h"
#include "physics/ZCollisionComponent.h"
#include "physics/ZCollisionInstance.h"
#include "physics/ZPhysicsComponent.h"
#include "physics/ZSpatialComponent.h"
#include "render/ZShader.h"
#include "ui/ZEngineMenus.h"

namespace
{
constexpr const char* kGameOver = "GameOver";
// The walker pacing room (1, 0) on the way to the hole, and the one by the
// room's right wall.
constexpr u32 kWalker = 0x24;
constexpr u32 kWallWalker = 0x22;
// The entry room's start point.
constexpr u32 kEntryStart = 0x10;
// On the entry room's floor between the pool (x 96 to 136) and the spike
// pit (x 224 to 248).
constexpr f32 kBeforeThePit = 160.0f;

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

// From the entry room's floor before the pit: right to the middle of the pit
// and down onto its spikes, then on until the game-over text shows.
bool DieOnTheSpikes(GameRun& run)
{
    EXPECT_TRUE(run.InRoom(0, 0));
    run.PutPlayer(ZVector3(kBeforeThePit, 176.0f, 0.0f));
    if (!run.StepUntil([&] { return OnGround(run); }, 120))
        return false;
    run.Set("MoveRight", 1.0f);
    run.StepUntil([&] { return run.PlayerAt().x >= 236.0f; }, 240);
    run.Set("MoveRight", 0.0f);
    return run.StepUntil([&] { return GameOverShown(run); }, 300);
}

// On the floor of room (1, 0), two dozen pixels from the walker on the
// side given (+1: right of it, as if come from the hole's side; -1: left of
// it): walks into it, again after each knock back, until the hearts are gone
// and the game-over text shows; the walker is what hurt the figure last.
// The key that walks it is let go once the text shows, or with keepHeld
// left down (the caller lets it go).
bool DieByTheWalkerOn(GameRun& run, f32 side, const char** keepHeld = nullptr)
{
    if (!run.StartAt("Ostrel_Start", 0, 0) || !run.EnterRoom(1, 0))
        return false;
    ZEntity* walker = GameRun::FindByGuid(kWalker);
    EXPECT_NE(walker, nullptr);
    if (!walker)
        return false;
    run.PutPlayer(ZVector3(GameRun::PositionOf(walker).x + 24.0f * side, 176.0f, 0.0f));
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
    if (keepHeld)
        *keepHeld = held;
    else if (held)
        run.Set(held, 0.0f);
    CombatComponent* combat = run.Player()->GetComponent<CombatComponent>();
    EXPECT_TRUE(combat && ResolveHandle(combat->GetTarget()) == ResolveHandle(walkerHandle))
        << "the walker did not deal the last hit";
    EXPECT_LT(run.PlayerAt().y, 180.0f) << "on the floor, not down a hole";
    return shown;
}

bool DieByTheWalker(GameRun& run)
{
    return DieByTheWalkerOn(run, 1.0f);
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
    // The Enter key as the keyboard gives it at once, or first the
    // Interact control, which leaves the text, then Enter.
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

    if (!c.enterKey)
    {
        ASSERT_TRUE(run.Play("press Interact 0.1\n"));
        run.StepFor(0.5f);
        ASSERT_TRUE(GameOverShown(run)) << "Interact, which the text does not name, closed it";
    }
    ASSERT_TRUE(run.Play("group Menus\npress Accept 0.1\n"));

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
        {"a walker, Interact first, then the Enter key", &DieByTheWalker, false},
    };
    for (const DeathCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        RunGameInChild([&c] { CheckDeathAndConfirm(c); });
    }
}

// ---- What closes the notice -----------------------------------------------

// Keys pressed as a player presses them as the journey ends and while its
// notice shows, each row from a death on the entry room's floor: two
// seconds on, the notice's box is still in the picture, or gone at once
// once Enter, which its prompt names, is pressed after the first second.
// Where it stayed, the row's keys let go, Enter pressed anew closes it.
bool KillHere(GameRun& run);

struct NoticeCase
{
    const char* what;
    // Held from before the death: a "Gameplay" control, or "Accept" for
    // the Enter key; or none.
    const char* heldBefore;
    // Played from the moment the notice shows.
    const char* presses;
    bool stays;
};

void CheckWhatClosesTheNotice(GameRun& run, const NoticeCase& c)
{
    ASSERT_TRUE(run.StepUntil([&] { return OnGround(run); }, 120));
    const bool enterHeld = c.heldBefore && std::string(c.heldBefore) == "Accept";
    if (enterHeld)
    {
        ASSERT_TRUE(run.Play("group Menus\nhold Accept 3\n"));
    }
    else if (c.heldBefore)
    {
        ASSERT_TRUE(run.Set(c.heldBefore, 1.0f));
    }
    run.StepFor(0.2f);
    ASSERT_TRUE(KillHere(run)) << "the game-over text never shows";
    if (*c.presses)
    {
        ASSERT_TRUE(run.Play(c.presses));
    }
    const bool closed = run.StepUntil([&] { return !GameOverShown(run); }, 2 * 60);
    EXPECT_EQ(closed, !c.stays);
    if (c.stays)
    {
        EXPECT_GT(BoxPixels(run), 1000) << "the notice's box is not in the picture";
        if (c.heldBefore && !enterHeld)
            run.Set(c.heldBefore, 0.0f);
        run.StepToEnd();
        run.StepFor(0.2f);
        EXPECT_TRUE(GameOverShown(run));
        ASSERT_TRUE(run.Play("group Menus\npress Accept 0.1\n"));
        EXPECT_TRUE(run.StepUntil([&] { return !GameOverShown(run); }, 30)) << "Enter pressed anew left it";
    }
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog().empty() && run.InRoom(0, 0) && OnGround(run); }, 3 * 60));
    run.StepFor(0.5f);
    EXPECT_EQ(BoxPixels(run), 0) << "the notice's box stays in the picture";
}

TEST(GameOverTest, TheNoticeStaysItsFirstSecondAndOnlyEnterPressedAfterItClosesIt)
{
    const NoticeCase cases[] = {
        {"the jump key held from before it showed", "Jump", "", true},
        {"the jump key tapped again and again, as to swim", nullptr,
         "0.1 press Jump 0.05\n0.3 press Jump 0.05\n0.5 press Jump 0.05\n0.7 press Jump 0.05\n"
         "0.9 press Jump 0.05\n1.1 press Jump 0.05\n1.3 press Jump 0.05\n",
         true},
        {"Enter held from before it showed", "Accept", "", true},
        {"Enter tapped twice in its first second", nullptr, "group Menus\n0.2 press Accept 0.05\n0.6 press Accept 0.05\n",
         true},
        {"Enter pressed in its first second and held on", nullptr, "group Menus\n0.5 hold Accept 1.8\n", true},
        {"Interact after its first second", nullptr, "1.2 press Interact 0.1\n", true},
        {"Enter after its first second", nullptr, "group Menus\n1.2 press Accept 0.1\n", false},
    };
    RunGameInChild([&cases] {
        ScopedHome home;
        GameRun run(home);
        ASSERT_TRUE(run.Started());
        for (const NoticeCase& c : cases)
        {
            SCOPED_TRACE(c.what);
            CheckWhatClosesTheNotice(run, c);
        }
    });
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

// ---- The journey begun again: the figure whole, the world as remembered ---

Player* SideViewPlayer(GameRun& run)
{
    return DynamicCast<Player>(static_cast<ZRTTIBase*>(run.Player()));
}

// A kill where the figure is, as a killing tile's touch makes it; then on
// until the game-over text shows.
bool KillHere(GameRun& run)
{
    Player* player = SideViewPlayer(run);
    if (!player)
        return false;
    player->Die(GameHooks().worldEntity ? GameHooks().worldEntity() : ZHandle());
    return run.StepUntil([&] { return GameOverShown(run); }, 300);
}

// The deaths of the table. Each may leave a key held through the text (the
// caller lets it go once the text is confirmed).
bool WalkerOnTheLeft(GameRun& run, const char**)
{
    return DieByTheWalkerOn(run, 1.0f);
}

bool WalkerOnTheRight(GameRun& run, const char**)
{
    return DieByTheWalkerOn(run, -1.0f);
}

bool WalkerWithTheKeyHeld(GameRun& run, const char** held)
{
    return DieByTheWalkerOn(run, 1.0f, held);
}

// Right held from the floor before the pit into it, and on until the text
// shows.
bool SpikesAtARun(GameRun& run, const char**)
{
    run.PutPlayer(ZVector3(kBeforeThePit, 176.0f, 0.0f));
    if (!run.StepUntil([&] { return OnGround(run); }, 120))
        return false;
    run.Set("MoveRight", 1.0f);
    const bool shown = run.StepUntil([&] { return GameOverShown(run); }, 300);
    run.Set("MoveRight", 0.0f);
    return shown;
}

// Killed at the top of a jump from the entry's floor, Jump still held.
bool InTheAir(GameRun& run, const char**)
{
    if (!run.StepUntil([&] { return OnGround(run); }, 120))
        return false;
    const f32 floorY = run.PlayerAt().y;
    run.Set("Jump", 1.0f);
    const bool up = run.StepUntil([&] { return run.PlayerAt().y < floorY - 24.0f; }, 120);
    EXPECT_TRUE(up) << "the jump never rose";
    const bool shown = up && KillHere(run);
    run.Set("Jump", 0.0f);
    return shown;
}

// Killed half way up the entry room's ladder (x 48 to 56).
bool OnTheLadder(GameRun& run, const char**)
{
    run.PutPlayer(ZVector3(52.0f, 176.0f, 0.0f));
    if (!run.StepUntil([&] { return OnGround(run); }, 120))
        return false;
    run.Set("Enter", 1.0f);
    const bool climbing = run.StepUntil([&] { return ClimbComponent::IsClimbing(run.Player()); }, 30);
    EXPECT_TRUE(climbing) << "the ladder was never grabbed";
    run.StepFor(0.5f);
    run.Set("Enter", 0.0f);
    run.Step();
    EXPECT_TRUE(ClimbComponent::IsClimbing(run.Player()));
    return climbing && KillHere(run);
}

// Killed standing in the entry room's pool (x 96 to 136).
bool InThePool(GameRun& run, const char**)
{
    run.PutPlayer(ZVector3(116.0f, 176.0f, 0.0f));
    if (!run.StepUntil([&] { return OnGround(run); }, 120))
        return false;
    run.StepFor(0.3f);
    EXPECT_GT(run.PlayerAt().y, 178.0f) << "down in the water";
    return KillHere(run);
}

// Lets the text type in, confirms it with the Enter key and steps until the
// figure stands at the entry's start point; false when it does not come
// there.
bool ConfirmAndComeBack(GameRun& run, const char* heldThrough, ZVector3& start)
{
    run.StepFor(1.0f);
    if (!run.Play("group Menus\npress Accept 0.1\n"))
        return false;
    run.StepFor(0.15f);
    if (heldThrough)
        run.Set(heldThrough, 0.0f);
    ZEntity* point = nullptr;
    const bool back = run.StepUntil(
        [&] {
            point = GameRun::FindByGuid(kEntryStart);
            return run.OpenDialog().empty() && run.MapName() == "Ostrel_Start" && run.InRoom(0, 0) && point &&
                   OnGround(run) && std::fabs(run.PlayerAt().x - GameRun::PositionOf(point).x) < 1.0f;
        },
        60 * 3);
    if (point)
        start = GameRun::PositionOf(point);
    return back;
}

struct RestartCase
{
    const char* what;
    bool (*die)(GameRun&, const char** heldThrough);
};

void CheckBeginsAgainWhole(const RestartCase& c)
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    const char* held = nullptr;
    ASSERT_TRUE(c.die(run, &held)) << "the game-over text never shows";

    ZVector3 start;
    ASSERT_TRUE(ConfirmAndComeBack(run, held, start)) << "not back at the entry within three seconds";

    // Four seconds at the entry with nothing pressed: the figure stays on
    // its start point, alive.
    f32 furthest = 0.0f;
    bool diedAgain = false;
    for (int step = 0; step < 60 * 4 && !diedAgain; ++step)
    {
        run.Step();
        furthest = std::max(furthest, std::fabs(run.PlayerAt().x - start.x));
        diedAgain = GameOverShown(run);
    }
    EXPECT_FALSE(diedAgain) << "died again at the entry with nothing pressed";
    EXPECT_LT(furthest, 0.5f) << "moved by itself from the start point";

    // Whole: full health, on its feet, off the ladder, at rest, neither hurt
    // nor blinking, its body touchable, in the picture.
    ZHealthComponent* health = Health(run);
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(health->health, health->maxHealth);
    EXPECT_EQ(health->hurtState, ZHealthComponent::kNotHurt);
    EXPECT_LE(std::fabs(health->knockbackSpeed), 10.0f) << "a knockback still pushes";
    EXPECT_LE(health->remainingInvulnerability, 0.0f);
    EXPECT_TRUE(OnGround(run));
    EXPECT_FALSE(ClimbComponent::IsClimbing(run.Player()));
    EXPECT_NEAR(run.Player()->GetComponent<ZSpatialComponent>()->Current.Velocity.x, 0.0f, 0.01f);
    ZCollisionComponent* collision = run.Player()->GetComponent<ZCollisionComponent>();
    ASSERT_NE(collision, nullptr);
    EXPECT_TRUE(collision->GetCurrentPrimitive() && collision->GetCurrentPrimitive()->IsEnabled());
    EXPECT_TRUE(FigureDrawn(run));

    // And it walks where it is sent: into the pit, once more.
    ASSERT_TRUE(DieOnTheSpikes(run)) << "the figure can no longer be hurt";
}

TEST(GameOverTest, AfterEveryKindOfDeathTheFigureBeginsAgainWholeAndStandsStill)
{
    const RestartCase cases[] = {
        {"a walker on the figure's left", &WalkerOnTheLeft},
        {"a walker on the figure's right", &WalkerOnTheRight},
        {"the spikes, running", &SpikesAtARun},
        {"in the air", &InTheAir},
        {"on the ladder", &OnTheLadder},
        {"in the pool", &InThePool},
        {"a walker, the walking key held through the text", &WalkerWithTheKeyHeld},
    };
    for (const RestartCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        RunGameInChild([&c] { CheckBeginsAgainWhole(c); });
    }
}

// ---- Right held from the entry ---------------------------------------------

// Right held for two seconds of game time from the entry, as a newcomer's
// first key: the journey goes on all the while. Once from New Game's start,
// and once begun again after a death with Right held down through the
// game-over text, its confirming and the restart.
struct HeldRightCase
{
    const char* what;
    bool afterADeath;
};

void CheckRightHeldFromTheEntry(const HeldRightCase& c)
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.StepUntil([&] { return OnGround(run); }, 120));
    ZEntity* point = GameRun::FindByGuid(kEntryStart);
    ASSERT_NE(point, nullptr);
    const f32 startX = GameRun::PositionOf(point).x;
    if (c.afterADeath)
    {
        ASSERT_TRUE(run.Set("MoveRight", 1.0f));
        ASSERT_TRUE(KillHere(run));
        run.StepFor(1.0f);
        ASSERT_TRUE(run.Play("group Menus\npress Accept 0.1\n"));
        ASSERT_TRUE(run.StepUntil(
            [&] {
                ZHealthComponent* health = Health(run);
                return run.OpenDialog().empty() && run.InRoom(0, 0) && health && health->health == health->maxHealth &&
                       std::fabs(run.PlayerAt().x - startX) < 16.0f;
            },
            60 * 3))
            << "the journey did not begin again";
    }
    else
    {
        ASSERT_NEAR(run.PlayerAt().x, startX, 0.5f);
        ASSERT_TRUE(run.Set("MoveRight", 1.0f));
    }
    for (int step = 0; step < 60 * 2; ++step)
    {
        run.Step();
        ZHealthComponent* health = Health(run);
        ASSERT_NE(health, nullptr);
        ASSERT_GT(health->health, 0) << "killed " << (step + 1) / 60.0f << " s into the walk, at x "
                                     << run.PlayerAt().x;
        ASSERT_FALSE(GameOverShown(run));
    }
    if (!c.afterADeath)
    {
        EXPECT_GT(run.PlayerAt().x, startX + 60.0f) << "Right held did not walk the figure";
    }
    run.Set("MoveRight", 0.0f);
    run.StepFor(1.0f);
    EXPECT_FALSE(GameOverShown(run)) << "the walk ended the journey just after it";
}

TEST(GameOverTest, RightHeldFromTheEntryForTwoSecondsEndsNoJourney)
{
    const HeldRightCase cases[] = {
        {"from New Game's start", false},
        {"begun again after a death, Right held through the text", true},
    };
    for (const HeldRightCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        RunGameInChild([&c] { CheckRightHeldFromTheEntry(c); });
    }
}

// One stroke of the sword: the figure a dozen pixels left of the
// inhabitant, facing it, Interact pressed, then the stroke's time. The
// figure's hearts are filled first, so that the inhabitant's touches do
// not end the run.
void StrikeAt(GameRun& run, ZEntity* target)
{
    if (ZHealthComponent* health = Health(run))
        health->health = health->maxHealth;
    run.PutPlayer(ZVector3(GameRun::PositionOf(target).x - 12.0f, 176.0f, 0.0f));
    run.Player()->GetComponent<ZFacingComponent>()->facing = ZFacingComponent::kRight;
    run.Play("press Interact 0.1\n");
    run.StepFor(0.5f);
}

bool StrikeUntilGone(GameRun& run, u32 guid, int strikes)
{
    for (int i = 0; i < strikes && GameRun::FindByGuid(guid); ++i)
        StrikeAt(run, GameRun::FindByGuid(guid));
    run.StepFor(0.5f);
    return GameRun::FindByGuid(guid) == nullptr;
}

// A walker killed, another struck once, then a death and the journey begun
// again: the killed one stays gone, the struck one can be killed.
TEST(GameOverTest, AfterARestartAKilledInhabitantStaysGoneAndAStruckOneCanBeKilled)
{
    RunGameInChild([] {
        ScopedHome home;
        GameRun run(home);
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.StartAt("Ostrel_Start", 0, 0));
        ASSERT_TRUE(run.EnterRoom(1, 0));
        ASSERT_TRUE(StrikeUntilGone(run, kWalker, 12)) << "the walker on the way to the hole is not beaten";

        ZEntity* struck = GameRun::FindByGuid(kWallWalker);
        ASSERT_NE(struck, nullptr);
        StrikeAt(run, struck);
        struck = GameRun::FindByGuid(kWallWalker);
        ASSERT_NE(struck, nullptr);
        ZHealthComponent* struckHealth = struck->GetComponent<ZHealthComponent>();
        EXPECT_LT(struckHealth->health, struckHealth->maxHealth) << "the stroke missed";
        EXPECT_GT(struckHealth->health, 0);

        ASSERT_TRUE(KillHere(run));
        ZVector3 start;
        ASSERT_TRUE(ConfirmAndComeBack(run, nullptr, start));
        EXPECT_EQ(GameRun::FindByGuid(kWalker), nullptr) << "the walker killed before is back";

        // Over in room (1, 0), where both walkers live.
        ASSERT_TRUE(run.EnterRoom(1, 0));
        ZEntity* killed = GameRun::FindByGuid(kWalker);
        EXPECT_EQ(killed, nullptr) << "the walker killed before is back in its room with "
                                   << (killed ? killed->GetComponent<ZHealthComponent>()->health : 0)
                                   << " health";
        struck = GameRun::FindByGuid(kWallWalker);
        ASSERT_NE(struck, nullptr) << "the walker struck once is gone";
        EXPECT_GT(struck->GetComponent<ZHealthComponent>()->health, 0);
        EXPECT_TRUE(StrikeUntilGone(run, kWallWalker, 12)) << "the walker struck before cannot be killed";
    });
}

// The HUD's corner for the last target (its title over its bar, right of
// the counters): the pixels of two pictures that differ there.
int TargetCornerDifference(const game_run::Picture& a, const game_run::Picture& b)
{
    int differing = 0;
    for (int y = 8; y < GameRun::kPlayTop && y < a.height && y < b.height; ++y)
        for (int x = 176; x < a.width && x < b.width; ++x)
            differing += (a.At(x, y) & 0xFFFFFFu) != (b.At(x, y) & 0xFFFFFFu) ? 1 : 0;
    return differing;
}

// Killed by a walker, then back at the entry, where no walker is: the HUD
// shows no title and no bar, as at the first start.
TEST(GameOverTest, AfterAWalkerDeathTheEntryShowsNoEnemyBar)
{
    RunGameInChild([] {
        ScopedHome home;
        GameRun run(home);
        ASSERT_TRUE(run.Started());
        run.StepFor(0.5f);
        run.Draw();
        const game_run::Picture first = run.ReadFrame();

        ASSERT_TRUE(DieByTheWalker(run));
        run.StepFor(0.5f);
        run.Draw();
        EXPECT_GT(TargetCornerDifference(first, run.ReadFrame()), 20) << "the walker's bar is not seen while it kills";

        ZVector3 start;
        ASSERT_TRUE(ConfirmAndComeBack(run, nullptr, start));
        run.StepFor(1.5f);
        run.Draw();
        EXPECT_EQ(TargetCornerDifference(first, run.ReadFrame()), 0) << "a bar shows at the entry";
    });
}
// ---- The travellers' lamps ------------------------------------------------

// A lamp of the campaign: where it stands, and the start point beside it
// where a journey begins again once it is lit.
struct Lamp
{
    const char* map;
    i32 roomX;
    u32 guid;
    const char* startPoint;
    u32 startGuid;
};
constexpr Lamp kVillageLamp{"Ostrel_Village", 1, 0x305, "LampStart", 0x307};
constexpr Lamp kCaveLamp{"Ostrel_Cave", 0, 0x104, "CaveLampStart", 0x105};

// The figure, hurt, brought to the lamp's room (the player itself taken
// there, as a door takes it, so that what it carries goes with it) and
// walked up to the lamp from its left until the lamp's prompt shows; then
// Interact, as a player lights it.
void LightLamp(GameRun& run, const Lamp& lamp)
{
    const std::string name = std::string("teleport _ ") + (lamp.guid == kCaveLamp.guid ? "Cave" : "Village");
    RunActionNow(ZString(name.c_str()), ZHandle::FromObject(run.Player()), ZHandle::FromObject(run.Player()));
    ASSERT_TRUE(run.StepUntil([&] { return run.MapName() == lamp.map && run.InRoom(lamp.roomX, 0); }, 3 * 60))
        << lamp.map;
    run.StepFor(1.0f);
    ZEntity* post = GameRun::FindByGuid(lamp.guid);
    ASSERT_NE(post, nullptr) << lamp.map;
    ZHealthComponent* health = Health(run);
    health->health = 1;
    run.PutPlayer(ZVector3(GameRun::PositionOf(post).x - 24.0f, 176.0f, 0.0f));
    run.Player()->GetComponent<ZFacingComponent>()->facing = ZFacingComponent::kRight;
    run.StepFor(0.2f);
    ZFrobComponent* frob = run.Player()->GetComponent<ZFrobComponent>();
    run.Set("MoveRight", 1.0f);
    const bool prompt = run.StepUntil([&] { return ResolveHandle(frob->GetTarget()) == post; }, 2 * 60);
    run.Set("MoveRight", 0.0f);
    ASSERT_TRUE(prompt) << "the prompt of the lamp in " << lamp.map << " never shows";
    ASSERT_TRUE(run.Play("press Interact 0.1\n"));
    run.StepFor(0.5f);
    EXPECT_EQ(health->health, health->maxHealth) << "the lamp in " << lamp.map << " did not fill the hearts";
    EXPECT_EQ(GameRun::DataValue(post, "Lit"), 1) << "the lamp in " << lamp.map << " is not lit";
}

// The lamps lit on the way, in order, then a death in the turret's room;
// the game-over text confirmed, the journey begins again beside the lamp
// lit last (none lit: at the campaign's entry), standing on its start
// point with full hearts, the lamp still burning, within three seconds.
struct LampRestartCase
{
    const char* what;
    std::vector<Lamp> lit;
};

void CheckBeginsAgainBesideTheLamp(const LampRestartCase& c)
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    for (const Lamp& lamp : c.lit)
        LightLamp(run, lamp);
    RunActionNow(ZString("teleport _ Cave"), ZHandle::FromObject(run.Player()), ZHandle::FromObject(run.Player()));
    ASSERT_TRUE(run.StepUntil([&] { return run.MapName() == "Ostrel_Cave"; }, 3 * 60));
    run.StepFor(0.5f);
    ASSERT_TRUE(run.EnterRoom(1, 0));
    run.PutPlayer(ZVector3(96.0f, 176.0f, 0.0f));
    run.StepFor(0.2f);
    ASSERT_TRUE(KillHere(run)) << "the game-over text never shows";
    run.StepFor(1.0f);
    ASSERT_TRUE(run.Play("group Menus\npress Accept 0.1\n"));

    const bool lampLit = !c.lit.empty();
    const Lamp& last = lampLit ? c.lit.back() : kCaveLamp;
    const std::string map = lampLit ? last.map : "Ostrel_Start";
    const i32 roomX = lampLit ? last.roomX : 0;
    const u32 startGuid = lampLit ? last.startGuid : kEntryStart;
    ZEntity* start = nullptr;
    const bool back = run.StepUntil(
        [&] {
            start = GameRun::FindByGuid(startGuid);
            return run.OpenDialog().empty() && run.MapName() == map && run.InRoom(roomX, 0) && start &&
                   OnGround(run) && std::fabs(run.PlayerAt().x - GameRun::PositionOf(start).x) < 1.0f;
        },
        60 * 3);
    ASSERT_TRUE(back) << "not at " << (lampLit ? last.startPoint : "the entry") << " of " << map
                      << " within three seconds; in " << run.MapName() << " at " << run.PlayerAt().x;
    ZHealthComponent* health = Health(run);
    EXPECT_EQ(health->health, health->maxHealth);
    run.StepFor(1.0f);
    EXPECT_EQ(health->health, health->maxHealth) << "hurt at the new start";
    EXPECT_TRUE(run.OpenDialog().empty());
    if (lampLit)
    {
        ZEntity* post = GameRun::FindByGuid(last.guid);
        ASSERT_NE(post, nullptr);
        EXPECT_EQ(GameRun::DataValue(post, "Lit"), 1) << "the lamp went out";
    }
}

TEST(GameOverTest, AJourneyThatEndsBeginsAgainBesideTheTravellersLampLitLast)
{
    const LampRestartCase cases[] = {
        {"no lamp lit: the meadow's entry", {}},
        {"the cave's lamp", {kCaveLamp}},
        {"the village's lamp", {kVillageLamp}},
        {"the village's lamp, then the cave's", {kVillageLamp, kCaveLamp}},
        {"the cave's lamp, then the village's", {kCaveLamp, kVillageLamp}},
    };
    for (const LampRestartCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        RunGameInChild([&c] { CheckBeginsAgainBesideTheLamp(c); });
    }
}
} // namespace
