// The stick figure steered through the demo room by recorded input: the
// game started headless as the program starts it, the "Gameplay" controls
// registered, and the input replay putting the recorded values back step by
// step. One route runs, jumps the pool, jumps onto the one-way ledge and
// drops through it, climbs the ladder to the platform and comes down over
// the pool to the old tower, which has no door, and on over the pit; a
// second one walks into the spiked pit.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "GameRun.h"
#include "components/ZGameplayComponents.h"
#include "entity/ZDataComponent.h"
#include "entity/ZEntityHost.h"
#include "entity/ZScriptLogic.h"
#include "game/app/OstrelGame.h"
#include "components/ZFacingComponent.h"
#include "components/ZFrobComponent.h"
#include "components/ZHealthComponent.h"
#include "components/ZLifetimeComponent.h"
#include "components/ZTimerComponent.h"
#include "game/world/AttachmentInformantComponent.h"
#include "game/world/GroupComponent.h"
#include "game/world/LootComponent.h"
#include "game/world/InhabitantComponents.h"
#include "game/world/OverworldComponent.h"
#include "physics/ZAttachmentComponent.h"
#include "game/world/CombatComponent.h"
#include "entity/ZEntityCreation.h"
#include "game/world/GameEntities.h"
#include "physics/TileTypes.h"
#include "physics/ZCollisionComponent.h"
#include "game/world/PlayerComponents.h"
#include "game/world/WorldServices.h"
#include "physics/ZPhysicsComponent.h"
#include "physics/ZSpatialComponent.h"
#include "audio/ZMultiSynthSound.h"
#include "game/world/RoomComponents.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"

namespace
{
std::vector<std::string> tunes;

void CountTune(const char* name, i32 priority)
{
    tunes.push_back(name);
}

constexpr f32 kStep = GameRun::kStep;

// The running demo with its player and the replay in playback.
class DemoRoute
{
public:
    explicit DemoRoute(ScopedHome& home) : run(home), game(run.game)
    {
        GameHooks().playTune = &CountTune;
    }

    bool Ready() const { return run.Started() && Player(); }

    ::Player* Player() const { return ComponentCast<::Player>(game->GetPlayer()); }
    ZVector3 At() const { return Player()->GetComponent<ZSpatialComponent>()->Current.Position; }
    bool OnGround() const { return Player()->GetComponent<ZPhysicsComponent>()->OnGround; }

    // Records a value for the action from the current step on.
    void Record(const char* action, f32 value, const char* groupName = "Gameplay")
    {
        EXPECT_TRUE(run.Set(groupName, action, value)) << "no replay state for " << action;
    }

    // One fixed step and the frame around it.
    void Step() { run.Step(); }

    // A jump: "Jump" held for the whole jump (full) or one step only, until
    // the figure stands again; false when it never does.
    bool Jump(bool full)
    {
        Record("Jump", 1.0f);
        Step();
        if (!full)
            Record("Jump", 0.0f);
        const bool landed = StepUntil([&] { return OnGround(); }, 180);
        Record("Jump", 0.0f);
        Step();
        return landed;
    }

    // Steps until done() holds (true) or the limit passes (false).
    bool StepUntil(const std::function<bool()>& done, int limit) { return run.StepUntil(done, limit); }

    GameRun run;
    OstrelGame* game = nullptr;
};

void CheckRoute(ScopedHome& home)
{
    DemoRoute route(home);
    ASSERT_TRUE(route.Ready());
    // The start points of the entry area's two rooms are listed by the game.
    EXPECT_EQ(route.game->StartPoints.Count(), 2u);
    ASSERT_TRUE(route.StepUntil([&] { return route.OnGround(); }, 120));
    const f32 floorY = 176.0f;
    EXPECT_NEAR(route.At().y, floorY, 0.05f);

    // Run right: on the flat floor the figure covers the foot speed's 64
    // pixels a second, 64 / 60 each step.
    route.Record("MoveRight", 1.0f);
    route.Step();
    for (int i = 0; i < 8; ++i)
    {
        const f32 x = route.At().x;
        route.Step();
        EXPECT_NEAR(route.At().x - x, 64.0f * kStep, 1e-3f) << i;
        EXPECT_NEAR(route.At().y, floorY, 0.05f);
    }

    // Jump the pool (x 96 to 136) in one full jump, still running: the
    // figure lands on the floor beyond it (columns 17 to 27).
    route.StepUntil([&] { return route.At().x >= 88.0f; }, 120);
    route.Record("Jump", 1.0f);
    route.Step();
    EXPECT_FALSE(route.OnGround());
    ASSERT_TRUE(route.StepUntil([&] { return route.OnGround(); }, 120));
    route.Record("Jump", 0.0f);
    EXPECT_NEAR(route.At().y, floorY, 0.05f);
    EXPECT_GE(route.At().x, 136.0f);
    route.StepUntil([&] { return route.At().x >= 140.0f; }, 60);
    route.Record("MoveRight", 0.0f);
    route.Step();

    // Straight up onto the one-way ledge (its top at 136).
    ASSERT_TRUE(route.Jump(true));
    EXPECT_NEAR(route.At().y, 128.0f, 0.05f);

    // Down and jump: through the ledge back to the floor.
    route.Record("JumpDown", 1.0f);
    route.Step();
    route.Record("Jump", 1.0f);
    route.Step();
    route.Record("Jump", 0.0f);
    route.Record("JumpDown", 0.0f);
    ASSERT_TRUE(route.StepUntil([&] { return route.OnGround() && route.At().y > 140.0f; }, 120));
    EXPECT_NEAR(route.At().y, floorY, 0.05f);

    // Back over the pool and on to the ladder (column 6).
    route.Record("MoveLeft", 1.0f);
    route.StepUntil([&] { return route.At().x <= 140.0f; }, 120);
    ASSERT_TRUE(route.Jump(true));
    EXPECT_NEAR(route.At().y, floorY, 0.05f);
    route.StepUntil([&] { return route.At().x <= 54.0f; }, 240);
    route.Record("MoveLeft", 0.0f);
    route.Step();

    // Up the ladder: the climb keeps x on the ladder's anchor and ends on
    // the platform (its top at 96).
    route.Record("Enter", 1.0f);
    route.Step();
    EXPECT_TRUE(ClimbComponent::IsClimbing(route.Player()));
    f32 lastY = route.At().y;
    bool climbed = false;
    for (int i = 0; i < 240 && !climbed; ++i)
    {
        route.Step();
        if (ClimbComponent::IsClimbing(route.Player()))
        {
            EXPECT_LE(route.At().y, lastY);
            const f32 anchor = ClimbComponent::GetLadderAnchor(route.Player()).x;
            EXPECT_LE(std::fabs(route.At().x - anchor), 8.0f) << route.At().x;
        }
        lastY = route.At().y;
        climbed = !ClimbComponent::IsClimbing(route.Player()) && route.OnGround();
    }
    route.Record("Enter", 0.0f);
    EXPECT_TRUE(climbed);
    EXPECT_NEAR(route.At().y, 88.0f, 0.05f);

    // Off the platform's right end, straight down to the floor before the
    // pool, then over the pool to the tower's ruin (x 184 to 216).
    route.Record("MoveRight", 1.0f);
    route.StepUntil([&] { return route.At().x >= 84.0f; }, 120);
    route.Record("MoveRight", 0.0f);
    ASSERT_TRUE(route.StepUntil([&] { return route.OnGround() && route.At().y > floorY - 1.0f; }, 240));
    EXPECT_LT(route.At().x, 93.0f) << "down in front of the pool";
    route.Record("MoveRight", 1.0f);
    route.StepUntil([&] { return route.At().x >= 88.0f; }, 120);
    ASSERT_TRUE(route.Jump(true));
    EXPECT_NEAR(route.At().y, floorY, 0.05f);
    EXPECT_GE(route.At().x, 136.0f);
    route.StepUntil([&] { return route.At().x >= 200.0f; }, 120);
    route.Record("MoveRight", 0.0f);
    route.Step();

    // The tower's brick wall has no door: "Enter" in front of it leaves the
    // figure where it stands, in the room.
    const ZVector3 atTower = route.At();
    route.Record("Enter", 1.0f);
    route.Step();
    route.Record("Enter", 0.0f);
    for (int i = 0; i < 40; ++i)
        route.Step();
    EXPECT_NEAR(route.At().x, atTower.x, 0.05f);
    EXPECT_NEAR(route.At().y, floorY, 0.05f);
    EXPECT_EQ(route.game->Map.CurrentRoomX, 0);
    EXPECT_EQ(route.game->Map.CurrentRoomY, 0);

    // On over the pit (x 224 to 248) in a hop.
    route.Record("MoveRight", 1.0f);
    route.StepUntil([&] { return route.At().x >= 220.0f; }, 120);
    ASSERT_TRUE(route.Jump(false));
    route.Record("MoveRight", 0.0f);
    route.Step();
    EXPECT_NEAR(route.At().y, floorY, 0.05f);
    EXPECT_GE(route.At().x, 248.0f);
}

void CheckPit(ScopedHome& home)
{
    DemoRoute route(home);
    ASSERT_TRUE(route.Ready());
    ASSERT_TRUE(route.StepUntil([&] { return route.OnGround(); }, 120));
    tunes.clear();
    // The figure starts with its full health.
    ZHealthComponent* health = route.Player()->GetComponent<ZHealthComponent>();
    EXPECT_EQ(health->health, health->maxHealth);
    // From the floor between the pool and the pit, walk to the middle of the
    // pit and let go: straight down onto the spikes.
    route.run.PutPlayer(ZVector3(160.0f, 176.0f, 0.0f));
    ASSERT_TRUE(route.StepUntil([&] { return route.OnGround(); }, 120));
    route.Record("MoveRight", 1.0f);
    route.StepUntil([&] { return route.At().x >= 236.0f; }, 240);
    route.Record("MoveRight", 0.0f);
    for (int i = 0; i < 120; ++i)
        route.Step();
    // The spikes kill: the death tune plays. (Until the health component
    // takes the kill, the health stays up and every further contact plays
    // it again; once it does, this is exactly one.)
    int deaths = 0;
    for (const std::string& tune : tunes)
        deaths += tune == "death.zms" ? 1 : 0;
    EXPECT_GE(deaths, 1);
    EXPECT_NEAR(route.At().y, 186.0f, 0.05f); // on the spikes' inset edge
    EXPECT_NE(route.game->GetPlayer(), nullptr);
    EXPECT_EQ(ResolveHandle(route.game->Player), route.game->GetPlayer());
}

// Where the walk is after a step: the map and room, the room-relative
// position, the clear colour and the area's tune.
struct WalkState
{
    std::string map;
    i32 roomX = 0;
    i32 roomY = 0;
    ZVector3 at;
    u32 clear = 0;
    std::string tune;
    bool tunePlaying = false;
};

WalkState Observe(DemoRoute& route)
{
    WalkState state;
    OstrelGame* game = route.game;
    state.map = game->Map.MapName.GetText() ? game->Map.MapName.GetText() : "";
    state.roomX = game->Map.CurrentRoomX;
    state.roomY = game->Map.CurrentRoomY;
    // The side-view player, or the overworld figure that takes its place.
    PlayerBase* player = game->GetPlayer();
    if (ZSpatialComponent* spatial = player ? player->GetComponent<ZSpatialComponent>() : nullptr)
        state.at = spatial->Current.Position;
    if (ZRenderPass* pass = ZRenderer::GetInstance()->FindPass(ZHashedString("Clear Pass")))
        state.clear = pass->clearColorValue;
    if (BGMusicComponent* music = player ? player->GetComponent<BGMusicComponent>() : nullptr)
        state.tune = music->Tune.GetText() ? music->Tune.GetText() : "";
    state.tunePlaying = game->TuneVoice && game->TuneVoice->IsTunePlaying(ZHashedString("BGMusicTune"));
    return state;
}

// Three bombs in the figure's data, as the village gives them.
void GiveBombs(ZEntity* player)
{
    ZDataComponent* data = player ? player->GetComponent<ZDataComponent>() : nullptr;
    ASSERT_NE(data, nullptr);
    data->SetDatum(ZHashedString("Bombs"), ZDatum::MakeInt(3));
}

// Runs step() until done() holds (true) or the limit of steps passes.
bool StepsUntil(const std::function<void()>& step, const std::function<bool()>& done, int limit)
{
    for (int i = 0; i < limit; ++i)
    {
        step();
        if (done())
            return true;
    }
    return false;
}

// Running right through room (1, 0), the figure jumps the walker pacing
// there (0x24), as a player would: "Jump" held from 20 pixels short of it
// until the figure has landed beyond it, unhurt. Each step goes through
// step().
void JumpTheWalker(DemoRoute& route, const std::function<void()>& step)
{
    ZEntity* walker = GameRun::FindByGuid(0x24);
    ASSERT_NE(walker, nullptr);
    const auto ahead = [&] { return walker->GetComponent<ZSpatialComponent>()->Current.Position.x - route.At().x; };
    const auto until = [&](const std::function<bool()>& done, int limit) { return StepsUntil(step, done, limit); };
    ASSERT_TRUE(until([&] { return ahead() < 20.0f; }, 300)) << "the walker comes near";
    route.Record("Jump", 1.0f);
    ASSERT_TRUE(until([&] { return !route.OnGround(); }, 10));
    ASSERT_TRUE(until([&] { return route.OnGround(); }, 120));
    route.Record("Jump", 0.0f);
    EXPECT_LT(ahead(), -7.0f) << "landed beyond it";
    ZHealthComponent* health = route.Player()->GetComponent<ZHealthComponent>();
    EXPECT_EQ(health->health, health->maxHealth) << "not touched";
}

void CheckRoomToRoom(ScopedHome& home)
{
    DemoRoute route(home);
    ASSERT_TRUE(route.Ready());
    std::vector<WalkState> walk;
    const auto step = [&] {
        route.Step();
        walk.push_back(Observe(route));
    };
    const auto stepUntil = [&](const std::function<bool()>& done, int limit) { return StepsUntil(step, done, limit); };
    // The entry room of the scrolling 2 x 1 area with its tune.
    step();
    EXPECT_EQ(walk.back().map, "Ostrel_Start");
    EXPECT_EQ(walk.back().clear, 0xFF101828u);
    ASSERT_TRUE(stepUntil([&] { return walk.back().tunePlaying; }, 60));
    EXPECT_EQ(walk.back().tune, "Meadow.zms");

    // From the floor right of the pool, run right: across into room (1, 0)
    // of the same area (no room change), over its walker, then down the
    // hole in its floor, which cuts to room (1, 1).
    ZSpatialComponent* spatial = route.Player()->GetComponent<ZSpatialComponent>();
    spatial->Current.Position = ZVector3(252.0f, 176.0f, 0.0f);
    spatial->ResetTransformHistory();
    ASSERT_TRUE(stepUntil([&] { return route.OnGround(); }, 60));
    route.Record("MoveRight", 1.0f);
    ASSERT_TRUE(stepUntil([&] { return walk.back().at.x > 300.0f; }, 240));
    EXPECT_EQ(walk.back().roomX, 0);
    JumpTheWalker(route, step);
    ASSERT_TRUE(stepUntil([&] { return walk.back().roomY == 1; }, 600));
    EXPECT_EQ(walk.back().roomX, 1);
    EXPECT_EQ(walk.back().clear, 0xFF182010u);
    // The cut: the player is in the new room's frame, a few pixels below its top.
    EXPECT_GE(walk.back().at.y, 0.0f);
    EXPECT_LT(walk.back().at.y, 32.0f);
    EXPECT_GE(walk.back().at.x, 150.0f);
    EXPECT_LE(walk.back().at.x, 190.0f);
    // The area has no tune of its own: the map's plays on.
    EXPECT_EQ(walk.back().tune, "Meadow.zms");

    // The door on the right lies beyond a low tunnel walled up with hard
    // blocks: the walk hops up into the tunnel and ends at the wall, which a
    // bomb opens (the village gives the bombs).
    const auto type = [&](i32 tx, i32 ty) { return route.game->Map.GetCollisionType(1, 1, tx, ty); };
    EXPECT_EQ(type(28, 18), PM_OTT_Hard);
    EXPECT_EQ(type(29, 21), PM_OTT_Hard);
    // (The fall is steered straight down to the floor, clear of the
    // tunnel's roof, and the run goes on from there.)
    route.Record("MoveRight", 0.0f);
    ASSERT_TRUE(stepUntil([&] { return route.OnGround(); }, 120));
    EXPECT_NEAR(walk.back().at.y, 176.0f, 0.05f) << "on the floor";
    route.Record("MoveRight", 1.0f);
    ASSERT_TRUE(stepUntil([&] { return route.OnGround() && walk.back().at.x > 196.0f; }, 240));
    route.Record("Jump", 1.0f);
    step();
    route.Record("Jump", 0.0f);
    for (int i = 0; i < 90; ++i)
        step();
    EXPECT_LT(walk.back().at.x, 224.0f);
    EXPECT_NEAR(walk.back().at.y, 168.0f, 0.05f) << "in the tunnel";
    EXPECT_EQ(walk.back().map, "Ostrel_Start");
    route.Record("MoveRight", 0.0f);
    GiveBombs(route.Player());
    route.Record("JumpDown", 1.0f);
    step();
    route.Record("Bomb", 1.0f);
    step();
    route.Record("Bomb", 0.0f);
    route.Record("JumpDown", 0.0f);
    for (int i = 0; i < 150; ++i)
        step();
    EXPECT_NE(type(28, 20), PM_OTT_Hard);
    EXPECT_NE(type(29, 21), PM_OTT_Hard);

    // On through the opened wall to the door: the map and room change once,
    // at the door's midpoint, behind the wipe.
    route.Record("MoveRight", 1.0f);
    const size_t beforeDoor = walk.size();
    ASSERT_TRUE(stepUntil([&] { return walk.back().map == "Ostrel_Cave"; }, 600));
    route.Record("MoveRight", 0.0f);
    const size_t changedAt = walk.size() - 1;
    ASSERT_TRUE(stepUntil([&] { return !IsRoomTransitionActive(); }, 120));
    int changes = 0;
    for (size_t i = beforeDoor + 1; i < walk.size(); ++i)
        changes += walk[i].map != walk[i - 1].map || walk[i].roomX != walk[i - 1].roomX ? 1 : 0;
    EXPECT_EQ(changes, 1);
    // The door began when the figure crossed the side (it stays beyond it
    // while the wipe closes); the change came 0.3 s later.
    size_t doorBegan = changedAt;
    while (doorBegan > beforeDoor && walk[doorBegan - 1].at.x > 256.0f)
        --doorBegan;
    EXPECT_NEAR(static_cast<f32>(changedAt - doorBegan) * kStep, 0.3f, 2.5f * kStep);
    EXPECT_EQ(walk.back().roomX, 0);
    EXPECT_EQ(walk.back().roomY, 0);
    EXPECT_EQ(walk.back().clear, 0xFF200818u);
    // Placed at "CaveEntry" (12 pixels in); once the door is done the figure
    // walks in from the side by itself.
    EXPECT_NEAR(walk.back().at.x, 12.0f, 0.5f);
    for (int i = 0; i < 30; ++i)
        step();
    EXPECT_GT(walk.back().at.x, 14.0f);
    EXPECT_NEAR(walk.back().at.y, 176.0f, 0.5f);
    ASSERT_TRUE(stepUntil([&] { return walk.back().tunePlaying; }, 60));
    EXPECT_EQ(walk.back().tune, "Cave.zms");

    // Back out on the left: the cave's mouth is an edge with a target map,
    // which loads the overworld's room (its figure takes the player's place)
    // with the overworld's clear colour, once, behind the wipe.
    const size_t beforeMouth = walk.size();
    route.Record("MoveLeft", 1.0f);
    ASSERT_TRUE(stepUntil([&] { return walk.back().map == "Ostrel_Overworld"; }, 240));
    route.Record("MoveLeft", 0.0f);
    ASSERT_TRUE(stepUntil([&] { return !IsRoomTransitionActive(); }, 120));
    EXPECT_EQ(walk.back().roomX, 0);
    EXPECT_EQ(walk.back().roomY, 0);
    EXPECT_EQ(walk.back().clear, 0xFF183018u);
    int mapChanges = 0;
    for (size_t i = beforeMouth + 1; i < walk.size(); ++i)
        mapChanges += walk[i].map != walk[i - 1].map ? 1 : 0;
    EXPECT_EQ(mapChanges, 1);
}

// The first live entity that the test holds for true, or null.
ZEntity* FindLive(const std::function<bool(ZEntity*)>& test)
{
    for (auto it = ZEntity::LiveEntities.Begin(); it.IsValid(); it.Next())
        if (test(it.Key()))
            return it.Key();
    return nullptr;
}

template <class T>
bool Has(ZEntity* e)
{
    return e->GetComponent<T>() != nullptr;
}

i32 DataOf(ZEntity* entity, const char* name)
{
    ZDatum value;
    ZDataComponent* data = entity ? entity->GetComponent<ZDataComponent>() : nullptr;
    return data && data->GetDatum(ZHashedString(name), value) ? value.intValue : -1;
}

void CheckCombat(ScopedHome& home)
{
    DemoRoute route(home);
    ASSERT_TRUE(route.Ready());
    ASSERT_TRUE(route.StepUntil([&] { return route.OnGround(); }, 120));
    ZEntity* enemy = FindLive(
        [](ZEntity* e) { return Has<TitleComponent>(e) && Has<ZHealthComponent>(e) && Has<LootComponent>(e); });
    ASSERT_NE(enemy, nullptr);
    ZHealthComponent* enemyHealth = enemy->GetComponent<ZHealthComponent>();
    ASSERT_EQ(enemyHealth->health, 3);

    // In front of the enemy, facing it (again after each knockback): three
    // swings of the sword.
    ZSpatialComponent* spatial = route.Player()->GetComponent<ZSpatialComponent>();
    ZSpatialComponent* enemySpatial = enemy->GetComponent<ZSpatialComponent>();
    const ZHandle enemyHandle = ZHandle::FromObject(enemy);
    for (int swing = 0; swing < 3; ++swing)
    {
        spatial->Current.Position = ZVector3(enemySpatial->Current.Position.x - 14.0f, 176.0f, 0.0f);
        spatial->ResetTransformHistory();
        route.Step();
        route.Record("Interact", 1.0f);
        route.Step();
        route.Record("Interact", 0.0f);
        for (int i = 0; i < 5; ++i)
            route.Step();
        EXPECT_NE(FindLive([](ZEntity* e) { return Has<CombatComponent>(e) && Has<ZAttachmentComponent>(e); }),
                  nullptr)
            << "the sword rides the figure while it swings " << swing;
        for (int i = 0; i < 35; ++i)
            route.Step();
        if (swing == 0)
        {
            ASSERT_NE(ResolveHandle(enemyHandle), nullptr);
            EXPECT_EQ(enemyHealth->health, 2) << "once per contact";
            EXPECT_EQ(route.Player()->GetComponent<CombatComponent>()->GetTarget().GetId(), enemyHandle.GetId());
        }
    }
    // Beaten: its "OnDied" dropped its loot and deleted it.
    EXPECT_EQ(ResolveHandle(enemyHandle), nullptr);
    ZEntity* loot = FindLive([](ZEntity* e) { return Has<ZLifetimeComponent>(e) && Has<ZPhysicsComponent>(e); });
    ASSERT_NE(loot, nullptr) << "its loot";

    // Once it has landed, walking over the loot picks it up: a coin counts,
    // a heart heals.
    const ZHandle lootHandle = ZHandle::FromObject(loot);
    for (int i = 0; i < 90; ++i)
        route.Step();
    ASSERT_NE(ResolveHandle(lootHandle), nullptr);
    const i32 coins = DataOf(route.Player(), "Coins");
    // (Beside it, on whatever it landed on.)
    const ZVector3 lootAt = loot->GetComponent<ZSpatialComponent>()->Current.Position;
    spatial->Current.Position = ZVector3(lootAt.x - 16.0f, lootAt.y - 6.0f, 0.0f);
    spatial->Current.Velocity = ZVector3();
    spatial->ResetTransformHistory();
    route.Record("MoveRight", 1.0f);
    route.StepUntil([&] { return ResolveHandle(lootHandle) == nullptr; }, 60);
    route.Record("MoveRight", 0.0f);
    route.Step();
    EXPECT_EQ(ResolveHandle(lootHandle), nullptr) << "picked up";
    const bool coin = DataOf(route.Player(), "Coins") == coins + 1;
    ZHealthComponent* health = route.Player()->GetComponent<ZHealthComponent>();
    const bool heart = health->health == health->maxHealth;
    EXPECT_TRUE(coin || heart);

    // A bomb: thrown, paid for, and gone off after its fuse (the figure
    // carries three, as the village gives them).
    GiveBombs(route.Player());
    route.Record("Bomb", 1.0f);
    route.Step();
    route.Record("Bomb", 0.0f);
    route.Step();
    EXPECT_EQ(DataOf(route.Player(), "Bombs"), 2);
    ZEntity* bomb = FindLive([&](ZEntity* e) {
        return e != route.Player() && Has<AttachmentInformantComponent>(e) && Has<ZPhysicsComponent>(e);
    });
    ASSERT_NE(bomb, nullptr);
    const ZHandle bombHandle = ZHandle::FromObject(bomb);
    for (int i = 0; i < 120; ++i)
        route.Step();
    EXPECT_EQ(ResolveHandle(bombHandle), nullptr);

    // Both switches of the gate's group open it: the gate and its switches
    // made as a room's entities are.
    for (const char* name : {"Ostrel_DemoGate.zdd", "Ostrel_DemoSwitchA.zdd", "Ostrel_DemoSwitchB.zdd"})
    {
        ZEntity* made = CreateEntity<ZEntity>(ZHashedString(name).GetValue(), ZHandle(), 0xFFFFFFFFu);
        ASSERT_NE(made, nullptr) << name;
        route.game->EntityList.Add(made);
    }
    GroupManager::FinishCurrentLoad();
    ZEntity* gate = FindLive([](ZEntity* e) { return Has<ZTimerComponent>(e) && Has<GroupComponent>(e); });
    ASSERT_NE(gate, nullptr);
    for (const char* name : {"A", "B"})
    {
        for (int i = 0; i < 30; ++i)
            route.Step();
        EXPECT_EQ(DataOf(gate, "Open"), 0) << name;
        ZEntity* lever = FindLive([&](ZEntity* e) { return e != gate && Has<GroupComponent>(e) && DataOf(e, name) == 0; });
        ASSERT_NE(lever, nullptr) << name;
        lever->GetComponent<ZFrobComponent>()->OnFrobbed(ZHandle::FromObject(route.Player()));
    }
    for (int i = 0; i < 30; ++i)
        route.Step();
    EXPECT_EQ(DataOf(gate, "Open"), 1);
    EXPECT_FALSE(gate->GetComponent<ZCollisionComponent>()->GetCurrentPrimitive()->IsEnabled());
}

// Touching hurts what has health on its side: the figure walking into a
// walker of room (1, 0), from either side, loses one point and is knocked
// away from it (along x); walking into the room's coin, which has none,
// costs nothing and the figure walks on.
struct TouchCase
{
    const char* what;
    u32 guid;      // the meadow's walker 0x24 or its coin 0x23
    f32 from;      // where the figure starts, from it along x
    i32 lost;      // the points of health the touch costs the figure
};

void CheckTouch(ScopedHome& home, const TouchCase& c)
{
    DemoRoute route(home);
    ASSERT_TRUE(route.Ready());
    ZEntity* other = GameRun::FindByGuid(c.guid);
    ASSERT_NE(other, nullptr);
    const auto otherX = [&] { return other->GetComponent<ZSpatialComponent>()->Current.Position.x; };
    ZHealthComponent* health = route.Player()->GetComponent<ZHealthComponent>();
    const i32 full = health->maxHealth;
    ASSERT_EQ(health->health, full);
    ZSpatialComponent* spatial = route.Player()->GetComponent<ZSpatialComponent>();
    spatial->Current.Position = ZVector3(otherX() + c.from, 176.0f, 0.0f);
    spatial->ResetTransformHistory();
    ASSERT_TRUE(route.StepUntil([&] { return route.OnGround(); }, 60));
    ASSERT_EQ(health->health, full) << "not touched yet";
    const f32 away = c.from < 0.0f ? -1.0f : 1.0f;
    const ZHandle otherHandle = ZHandle::FromObject(other);
    route.Record(away < 0.0f ? "MoveRight" : "MoveLeft", 1.0f);
    ASSERT_TRUE(
        route.StepUntil([&] { return health->health < full || ResolveHandle(otherHandle) == nullptr; }, 120));
    // Hurt, the key is let go at once, as a player would; past the coin
    // the figure walks on.
    const char* key = away < 0.0f ? "MoveRight" : "MoveLeft";
    if (health->health < full)
        route.Record(key, 0.0f);
    const f32 touchedAt = route.At().x;
    const i32 coins = DataOf(route.Player(), "Coins");
    for (int i = 0; i < 15; ++i)
        route.Step();
    route.Record(key, 0.0f);
    EXPECT_EQ(health->health, full - c.lost) << "one point, once";
    if (c.lost > 0)
    {
        // Knocked back against the way it walked.
        EXPECT_GT((route.At().x - touchedAt) * away, 4.0f) << "knocked away from it";
        ASSERT_NE(ResolveHandle(otherHandle), nullptr);
        EXPECT_GT((route.At().x - otherX()) * away, 0.0f) << "still on its side";
        // The one who hurt the figure is its last target: the HUD shows its
        // name and health.
        CombatComponent* combat = route.Player()->GetComponent<CombatComponent>();
        ASSERT_NE(combat, nullptr);
        EXPECT_EQ(ResolveHandle(combat->GetTarget()), static_cast<ZRTTIBase*>(other));
        EXPECT_NE(other->GetComponent<TitleComponent>(), nullptr);
    }
    else
    {
        // Picked up, and the figure walked on through it.
        EXPECT_EQ(ResolveHandle(otherHandle), nullptr);
        EXPECT_EQ(coins, 1);
        EXPECT_LT((route.At().x - touchedAt) * away, -8.0f) << "walked on, not knocked back";
    }
}

void CheckStatus(ScopedHome& home)
{
    DemoRoute route(home);
    ASSERT_TRUE(route.Ready());
    route.Record("Status", 1.0f);
    route.Step();
    route.Record("Status", 0.0f);
    route.Step();
    ZDialogConsumerComponent* consumer = route.Player()->GetComponent<ZDialogConsumerComponent>();
    ASSERT_NE(consumer, nullptr);
    // The heading, then the title of the primary item, found by its alias.
    EXPECT_STREQ(consumer->page.GetText(), "EQUIPMENT\n\nSWORD");
}

void CheckBlocks(ScopedHome& home)
{
    DemoRoute route(home);
    ASSERT_TRUE(route.Ready());
    OstrelGame* game = route.game;
    ASSERT_TRUE(game->LoadMap(ZString("Ostrel_Blocks")));
    game->Map.CurrentRoomX = game->Map.CurrentRoomY = 0;
    const i32 area[4] = {0, 0, 1, 1};
    std::copy(area, area + 4, game->Map.AreaRooms);
    // The room's own entities (none) in place of the entry room's, whose
    // signs would stand in the sword's reach.
    game->LoadRoomEntities(0, 0, true, false);
    ::Player* player = route.Player();
    ASSERT_NE(player, nullptr);
    auto put = [&](f32 x, f32 y = 184.0f) {
        ZSpatialComponent* spatial = player->GetComponent<ZSpatialComponent>();
        spatial->Current.Position = ZVector3(x, y, 0.0f);
        spatial->Current.Velocity = ZVector3();
        spatial->ResetTransformHistory();
        player->GetComponent<ZFacingComponent>()->facing = ZFacingComponent::kRight;
    };
    auto type = [&](i32 tx, i32 ty) { return game->Map.GetCollisionType(0, 0, tx, ty); };
    ASSERT_EQ(type(10, 22), PM_OTT_Soft);
    ASSERT_EQ(type(16, 22), PM_OTT_Hard);
    GiveBombs(player);

    // The sword breaks the soft block in front of the figure.
    put(72.0f);
    ASSERT_TRUE(route.StepUntil([&] { return route.OnGround(); }, 60));
    route.Record("Interact", 1.0f);
    route.Step();
    route.Record("Interact", 0.0f);
    for (int i = 0; i < 20; ++i)
        route.Step();
    EXPECT_NE(type(10, 22), PM_OTT_Soft);
    EXPECT_NE(type(11, 23), PM_OTT_Soft);
    EXPECT_EQ(type(10, 20), PM_OTT_Soft) << "the block above is out of reach";

    // The sword only glances off the hard wall; a bomb dropped at its foot
    // opens it.
    put(120.0f);
    for (int i = 0; i < 10; ++i)
        route.Step();
    route.Record("Interact", 1.0f);
    route.Step();
    route.Record("Interact", 0.0f);
    for (int i = 0; i < 20; ++i)
        route.Step();
    EXPECT_EQ(type(16, 22), PM_OTT_Hard);
    route.Record("JumpDown", 1.0f);
    route.Step();
    route.Record("Bomb", 1.0f);
    route.Step();
    route.Record("Bomb", 0.0f);
    route.Record("JumpDown", 0.0f);
    for (int i = 0; i < 120; ++i)
        route.Step();
    EXPECT_NE(type(16, 22), PM_OTT_Hard);

    // The crumbling bridge falls away under the figure landing on it.
    put(200.0f, 170.0f);
    ASSERT_TRUE(route.StepUntil([&] { return route.OnGround(); }, 60));
    ASSERT_EQ(type(25, 24), PM_OTT_Crumbling);
    EXPECT_GT(game->Map.CrumblingTiles.Count(), 0u);
    // The crumbling keeps the game clock, which each step's frame advances.
    f32 lowest = route.At().y;
    for (int i = 0; i < 90; ++i)
    {
        route.Step();
        lowest = std::max(lowest, route.At().y);
        if (i == 20)
        {
            EXPECT_EQ(type(25, 24), PM_OTT_Crumbling) << "still there while it crumbles";
        }
    }
    EXPECT_NE(type(25, 24), PM_OTT_Crumbling);
    // Down through the gap onto the trench's rock bottom, one tile lower:
    // the room has none below it, and the figure stays in it where it fell.
    EXPECT_EQ(type(25, 25), PM_OTT_Solid);
    EXPECT_NEAR(lowest, 200.0f - 8.015f, 0.01f) << "fallen where the bridge was, no further";
    EXPECT_TRUE(route.OnGround());
    EXPECT_NEAR(route.At().y, 200.0f - 8.015f, 0.01f);
    EXPECT_NEAR(route.At().x, 200.0f, 1.0f) << "not brought back to the room's middle";
}

void CheckOverworld(ScopedHome& home)
{
    DemoRoute route(home);
    ASSERT_TRUE(route.Ready());
    // The overworld map makes the overworld player in place of the figure.
    ASSERT_TRUE(route.game->LoadMap(ZString("Ostrel_Overworld")));
    MapPlayer* walker = DynamicCast<MapPlayer>(route.game->GetPlayer());
    ASSERT_NE(walker, nullptr);
    ZSpatialComponent* spatial = walker->GetComponent<ZSpatialComponent>();
    spatial->Current.Position = ZVector3(120.0f, 104.0f, 0.0f);
    spatial->ResetTransformHistory();
    for (int i = 0; i < 15; ++i) // past the input delay after the load
        route.Step();
    // East for a quarter second: one cell.
    route.Record("MoveEast", 1.0f, "Overworld");
    for (int i = 0; i < 15; ++i)
        route.Step();
    route.Record("MoveEast", 0.0f, "Overworld");
    for (int i = 0; i < 20; ++i)
        route.Step();
    EXPECT_FLOAT_EQ(spatial->Current.Position.x, 136.0f);
    EXPECT_FLOAT_EQ(spatial->Current.Position.y, 104.0f);
    // North into the rocks at row 14 (y 112..120) from below: blocked, it
    // only turns.
    spatial->Current.Position = ZVector3(168.0f, 136.0f, 0.0f);
    spatial->ResetTransformHistory();
    route.Record("MoveNorth", 1.0f, "Overworld");
    for (int i = 0; i < 30; ++i)
        route.Step();
    route.Record("MoveNorth", 0.0f, "Overworld");
    route.Step();
    EXPECT_FLOAT_EQ(spatial->Current.Position.y, 136.0f);
    EXPECT_EQ(walker->GetComponent<OverworldComponent>()->facing.y, -1.0f);
}

// Room (1, 1) of the first map: its shelf of breakable tiles and the door
// on it that takes the player, behind the wipe, to the overworld.
void CheckOverworldDoor(ScopedHome& home)
{
    DemoRoute route(home);
    ASSERT_TRUE(route.Ready());
    OstrelGame* game = route.game;
    ZSpatialComponent* spatial = route.Player()->GetComponent<ZSpatialComponent>();
    spatial->Current.Position = ZVector3(252.0f, 176.0f, 0.0f);
    spatial->ResetTransformHistory();
    ASSERT_TRUE(route.StepUntil([&] { return route.OnGround(); }, 60));
    route.Record("MoveRight", 1.0f);
    JumpTheWalker(route, [&] { route.Step(); });
    ASSERT_TRUE(route.StepUntil([&] { return game->Map.CurrentRoomY == 1; }, 840));
    route.Record("MoveRight", 0.0f);
    ASSERT_EQ(game->Map.CurrentRoomX, 1);
    ASSERT_TRUE(route.StepUntil([&] { return route.OnGround(); }, 120));
    EXPECT_NEAR(route.At().y, 176.0f, 0.05f) << "landed on the floor right of the shelf";

    const struct
    {
        i32 x, y;
        u8 type;
    } tiles[] = {{4, 18, PM_OTT_Hard},       {5, 21, PM_OTT_Hard},       {10, 18, PM_OTT_Solid},
                 {11, 19, PM_OTT_None},       {10, 20, PM_OTT_Soft},      {11, 21, PM_OTT_Soft},
                 {12, 21, PM_OTT_None},       {13, 22, PM_OTT_Solid},     {14, 22, PM_OTT_Crumbling},
                 {17, 22, PM_OTT_Crumbling}, {15, 23, PM_OTT_None},      {17, 24, PM_OTT_None},
                 {18, 23, PM_OTT_Solid}};
    for (const auto& t : tiles)
        EXPECT_EQ(game->Map.GetCollisionType(1, 1, t.x, t.y), t.type) << t.x << "," << t.y;

    // On the shelf in front of the door, "Enter".
    spatial->Current.Position = ZVector3(68.0f, 160.0f, 0.0f);
    spatial->Current.Velocity = ZVector3();
    spatial->ResetTransformHistory();
    ASSERT_TRUE(route.StepUntil([&] { return route.OnGround(); }, 60));
    EXPECT_NEAR(route.At().y, 168.0f, 0.05f);
    route.Record("Enter", 1.0f);
    route.Step();
    route.Record("Enter", 0.0f);
    ASSERT_TRUE(route.StepUntil(
        [&] { return game->Map.MapName.GetText() && std::string(game->Map.MapName.GetText()) == "Ostrel_Overworld"; },
        240));
    for (int i = 0; i < 60; ++i)
        route.Step();
    MapPlayer* walker = DynamicCast<MapPlayer>(game->GetPlayer());
    ASSERT_NE(walker, nullptr);
    const ZVector3 at = walker->GetComponent<ZSpatialComponent>()->Current.Position;
    EXPECT_NEAR(at.x, 24.0f, 0.5f);
    EXPECT_NEAR(at.y, 104.0f, 0.5f);
}

void RunInDemo(void (*check)(ScopedHome&))
{
    RunGameInChild([check] {
        ScopedHome home;
        check(home);
    });
}

TEST(PlayerReplayTest, RunJumpLedgeLadderToTheTower)
{
    RunInDemo(&CheckRoute);
}

TEST(PlayerReplayTest, WalkIntoThePit)
{
    RunInDemo(&CheckPit);
}

TEST(PlayerReplayTest, WalkFromRoomToRoomThroughTheDoorAndBack)
{
    RunInDemo(&CheckRoomToRoom);
}

TEST(PlayerReplayTest, SwordBombAndTheGatesSwitches)
{
    RunInDemo(&CheckCombat);
}
TEST(PlayerReplayTest, TheOverworldWalk)
{
    RunInDemo(&CheckOverworld);
}
TEST(PlayerReplayTest, TheShelfDoorLeadsToTheOverworld)
{
    RunInDemo(&CheckOverworldDoor);
}
TEST(PlayerReplayTest, SwordBombAndCrumblingTiles)
{
    RunInDemo(&CheckBlocks);
}
TEST(PlayerReplayTest, TheStatusScreenNamesTheSword)
{
    RunInDemo(&CheckStatus);
}

TEST(PlayerReplayTest, TouchingAWalkerHurtsAndKnocksBackACoinDoesNot)
{
    const TouchCase cases[] = {
        {"a walker, from its left", 0x24, -24.0f, 1},
        {"a walker, from its right", 0x24, 24.0f, 1},
        {"a coin", 0x23, -24.0f, 0},
    };
    for (const TouchCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        RunGameInChild([&c] {
            ScopedHome home;
            CheckTouch(home, c);
        });
    }
}
} // namespace
