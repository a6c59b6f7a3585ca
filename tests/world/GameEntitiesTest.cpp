// The game's entity factory, the general actor's tick order and the
// overworld player's set-up, movement, blocking and arrival through a door.
#include <string>
#include <vector>

#include "components/ZGameplayComponents.h"
#include "core/ZWorldUp.h"
#include "entity/EntityWorld.h"
#include "entity/ZCameraComponent.h"
#include "entity/ZComponentFactory.h"
#include "game/world/GameEntities.h"
#include "game/world/OverworldComponent.h"
#include "game/world/RoomComponents.h"
#include "game/world/WorldServices.h"
#include "input/ZControlMap.h"
#include "physics/ZPhysicsComponents.h"
#include "render/ZCamera.h"
#include "ui/ZCinematicMgr.h"
#include "ui/ZTransition.h"

namespace
{
class GameEntitiesTest : public EntityWorld
{
protected:
    void SetUp() override
    {
        EntityWorld::SetUp();
        ZEntityFactoryList().Add(&CreateGameEntity);
        ZComponentFactoryList().Add(&CreateGameComponent);
        ZControlMap* controls = ZControlMap::GetInstance();
        controls->AddGroup(ZHashedString("Overworld"), false, false, false, false);
        for (const char* action : {"MoveWest", "MoveEast", "MoveNorth", "MoveSouth"})
            controls->AddControl(ZHashedString("Overworld"), ZHashedString(action), false);
    }
    void TearDown() override
    {
        ZControlMap::DestroyInstance();
        if (ZCinematicMgr* cinematics = ZCinematicMgr::GetExisting())
            cinematics->Clear();
        EntityWorld::TearDown();
    }

    // The control's value in the control map, and that of its own inputs,
    // as the player controller reads them.
    static void SetAction(const char* action, f32 value)
    {
        ZControlMap* controls = ZControlMap::GetInstance();
        const i32 index = controls->FindControl(ZHashedString("Overworld"), ZHashedString(action));
        ASSERT_GE(index, 0);
        ZControl* control = controls->GetGroup(ZHashedString("Overworld"))->controls[index];
        control->value = value;
        control->rawValue = value;
    }
};

// A controller driven by the test as the computer drives one: the
// "Overworld" directions whose own inputs it holds, and their values.
class ScriptedController : public ZControllerComponent
{
    Z_DECLARE_TYPE(ScriptedController, ZControllerComponent)

public:
    Z_STATELESS_COMPONENT("ScriptedController")
    f32 GetValue(ZHashedString, ZHashedString action) override { return Has(values, action) ? 1.0f : 0.0f; }
    bool WasPressed(ZHashedString, ZHashedString) override { return false; }
    bool WasReleased(ZHashedString, ZHashedString) override { return false; }
    bool IsDown(ZHashedString, ZHashedString action) override { return Has(values, action); }
    bool WasUp(ZHashedString, ZHashedString) override { return false; }
    bool IsPressedRepeating(ZHashedString, ZHashedString) override { return false; }
    bool AreInputsDown(ZHashedString, ZHashedString action) override { return Has(inputs, action); }

    std::string inputs;
    std::string values;

private:
    static bool Has(const std::string& names, ZHashedString action)
    {
        return action.GetString() && names.find(action.GetString()) != std::string::npos;
    }
};

} // namespace

TEST_F(GameEntitiesTest, FactoryMakesTheSevenClasses)
{
    const struct
    {
        const char* name;
        u32 type;
    } classes[] = {
        {"OstrelEntity", TypeId<OstrelEntity>()},   {"MapPlayer", TypeId<MapPlayer>()},
        {"Player", TypeId<Player>()},               {"GroupManager", TypeId<GroupManager>()},
        {"CRTRef", TypeId<CRTRef>()},               {"WorldEntity", TypeId<WorldEntity>()},
        {"DynWorldEntity", TypeId<DynWorldEntity>()},
    };
    for (const auto& c : classes)
    {
        ZEntity* made = CreateGameEntity(Id(c.name));
        ASSERT_NE(made, nullptr) << c.name;
        EXPECT_TRUE(made->IsA(c.type));
        delete made;
    }
    EXPECT_EQ(CreateGameEntity(TypeId<ZPlainEntity>()), nullptr);
    EXPECT_EQ(CreateGameEntity(Id("Entity")), nullptr);

    ZEntity* dyn = CreateGameEntity(TypeId<DynWorldEntity>());
    EXPECT_FALSE(dyn->IsA(TypeId<WorldEntity>()));
    delete dyn;

    // Through the lists, the engine's first: a player by its definition.
    Define("Map.zdd", R"(<E><Class Name="MapPlayer"/></E>)");
    MapPlayer* player = Make<MapPlayer>("Map.zdd");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetTickPriority(), 50);
    EXPECT_TRUE(player->IsA(TypeId<PlayerBase>()));
    EXPECT_TRUE(player->IsA(TypeId<ZActorEntity>()));
}

TEST_F(GameEntitiesTest, ActorTickOrder)
{
    // A walker of foot speed 40 with one jump of 16 risen in 0.25 s (launch
    // speed 128, gravity 512), moving 2 to the right, up being (0, -1, 0);
    // one step of 0.05 s at game time 1.
    const ZVector3 savedUp = WorldUp;
    WorldUp = ZVector3(0.0f, -1.0f, 0.0f);
    host.gameTime = 1.0f;
    const f32 dt = 0.05f;
    Define("Actor.zdd", R"(<E><Class Name="OstrelEntity"/><Spatial/>
        <Physics><Constants FootSpeed="40" JumpTime="0.25"><Jump Height="16"/></Constants></Physics>
        <Collision><Primitive Name="Body" Type="Box" Default="true" Response="slide">
            <Extents><Vector X="2" Y="2"/></Extents></Primitive></Collision></E>)");
    Define("Plain.zdd", R"(<E><Class Name="OstrelEntity"/><Spatial/></E>)");
    struct Case
    {
        const char* what;
        bool ai;
        f32 stun;
        bool physics;
        u8 phase;
        ZVector3 position, velocity;
        i32 response;
        f32 jumpCooldown; // after the step's timers; -1 without a jump
    };
    const Case cases[] = {
        // Walks at full speed and jumps: the launch speed replaces the
        // vertical velocity, gravity acts from the next integration on.
        {"AI walks and jumps", true, 0.0f, true, 2, {2, -6.4f, 0}, {40, -128 + 12.8f, 0}, kResponseRedirect, 0.05f},
        {"stunned: no move, no jump", true, 0.25f, true, 2, {0, 0, 0}, {0, 12.8f, 0}, kResponseSlide, -1.0f},
        {"no AI: bounce response, no move", false, 0.0f, true, 2, {0.1f, 0, 0}, {2, 12.8f, 0}, kResponseStop, -1.0f},
        {"late phase changes nothing", true, 0.0f, true, 4, {0, 0, 0}, {2, 0, 0}, kResponseSlide, -1.0f},
        {"spatial alone moves", false, 0.0f, false, 2, {0.1f, 0, 0}, {2, 0, 0}, kResponseSlide, -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OstrelEntity* actor = Make<OstrelEntity>(c.physics ? "Actor.zdd" : "Plain.zdd");
        ASSERT_NE(actor, nullptr);
        ZSpatialComponent* spatial = actor->GetComponent<ZSpatialComponent>();
        spatial->Current.Velocity = ZVector3(2.0f, 0.0f, 0.0f);
        if (c.ai)
            AddComponent<ZAIComponent>(actor)->SetMoveAttempt(ZVector3(1.0f, 0.0f, 0.0f), true);
        AddComponent<ZHealthComponent>(actor)->remainingStun = c.stun;

        actor->Tick(dt, c.phase);
        actor->PostTick(dt, c.phase);
        EXPECT_NEAR(spatial->Current.Position.x, c.position.x, 1e-4f);
        EXPECT_NEAR(spatial->Current.Position.y, c.position.y, 1e-4f);
        EXPECT_NEAR(spatial->Current.Velocity.x, c.velocity.x, 1e-4f);
        EXPECT_NEAR(spatial->Current.Velocity.y, c.velocity.y, 1e-4f);
        if (ZPhysicsComponent* physics = actor->GetComponent<ZPhysicsComponent>())
        {
            EXPECT_EQ(actor->GetComponent<ZCollisionComponent>()->GetCurrentPrimitive()->GetActiveResponse(),
                      c.response);
            EXPECT_NEAR(physics->JumpCooldown, c.jumpCooldown, 1e-6f);
        }
        DestroyLiveEntities();
    }
    WorldUp = savedUp;
}

TEST_F(GameEntitiesTest, MapPlayerSetUp)
{
    Define("MapPlayer.zdd", R"(<E><Class Name="MapPlayer"/><PlayerController/><Spatial/>
        <Anim><Sequence Name="Idle" Loop="true"/><Sequence Name="Run" Priority="1" Loop="true"/></Anim>
        <Collision/><Camera/></E>)");
    ZCamera gameCamera(60.0f, 1.0f, 1.0f, 10.0f);
    host.gameCamera = nullptr;
    MapPlayer* player = Make<MapPlayer>("MapPlayer.zdd");
    ASSERT_NE(player, nullptr);
    ZSpatialComponent* spatial = player->GetComponent<ZSpatialComponent>();
    spatial->Current.Position = ZVector3(4.0f, 5.0f, 6.0f);
    player->GetComponent<ZAnimComponent>()->PlaySequence(ZHashedString("Run"), false, 1.0f);

    host.gameCamera = &gameCamera;
    player->InitComponents();
    EXPECT_EQ(player->GetComponent<ZCameraComponent>()->GetCamera(), &gameCamera);
    EXPECT_EQ(spatial->Current.Position.z, 0.0f);
    for (const ZSpatialState* state : {&spatial->Previous, &spatial->LastDrawn, &spatial->Drawn})
        EXPECT_EQ(state->Position.x, 4.0f);
    EXPECT_EQ(spatial->ContactCallback.function, &OnPlayerTileContact);
    ZAnimComponent* anim = player->GetComponent<ZAnimComponent>();
    EXPECT_TRUE(anim->IsSequencePlaying(ZHashedString("Idle")));
    EXPECT_FALSE(anim->IsSequencePlaying(ZHashedString("Run")));
    ZCollisionInstance* sweep =
        player->GetComponent<ZCollisionComponent>()->FindPrimitive(ZHashedString("FrobSweep"));
    ASSERT_NE(sweep, nullptr);
    EXPECT_TRUE(sweep->IsA(TypeId<ZCollisionPoint>()));
    EXPECT_EQ(sweep->GetOwner(), static_cast<ZCollisionOwner*>(spatial));
    EXPECT_EQ(sweep->GetFilter(), 0u);
}

TEST_F(GameEntitiesTest, MapPlayerMovement)
{
    // Half a step (an eighth of a second) from the cell at (120, 104).
    const struct
    {
        const char* what;
        f32 west, east, north, south;
        f32 dx, dy;
    } cases[] = {
        {"east and west cancel", 1, 1, 0, 0, 0, 0},
        {"north with half east", 0, 0.5f, 1, 0, 0, -8},
        {"scaled controls are clamped", 0, 2, 0, 0, 8, 0},
        {"south-west diagonal goes south", 1, 0, 0, 1, 0, 8},
        {"a light push east", 0, 0.3f, 0, 0, 8, 0},
    };
    MapPlayer* player = Make<MapPlayer>(nullptr);
    ASSERT_NE(player, nullptr);
    AddComponent<ZPlayerControllerComponent>(player);
    ZSpatialComponent* spatial = AddComponent<ZSpatialComponent>(player);
    OverworldComponent* overworld = AddComponent<OverworldComponent>(player);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetAction("MoveWest", c.west);
        SetAction("MoveEast", c.east);
        SetAction("MoveNorth", c.north);
        SetAction("MoveSouth", c.south);
        overworld->inputDelay = 0.0f;
        overworld->stepping = 0;
        spatial->Current.Position = ZVector3(120, 104, 0);
        player->Tick(0.125f, ZTickable::kPhaseFixed);
        EXPECT_FLOAT_EQ(spatial->Current.Position.x, 120.0f + c.dx);
        EXPECT_FLOAT_EQ(spatial->Current.Position.y, 104.0f + c.dy);
    }
    // Other phases do not move it.
    const ZVector3 before = spatial->Current.Position;
    player->Tick(0.125f, ZTickable::kPhaseFrame);
    player->Tick(0.125f, ZTickable::kPhaseLate);
    EXPECT_EQ(spatial->Current.Position.x, before.x);
    EXPECT_EQ(spatial->Current.Position.y, before.y);
}

TEST_F(GameEntitiesTest, MapPlayerHoldsStillUnderMenusAndTransitions)
{
    MapPlayer* player = Make<MapPlayer>(nullptr);
    AddComponent<ZPlayerControllerComponent>(player);
    ZSpatialComponent* spatial = AddComponent<ZSpatialComponent>(player);
    spatial->Current.Position = ZVector3(8, 8, 0);
    OverworldComponent* overworld = AddComponent<OverworldComponent>(player);
    overworld->inputDelay = 0.0f;
    SetAction("MoveEast", 1.0f);
    const struct
    {
        const char* what;
        bool menu;
        // The cinematic running under its name, or none.
        const char* running;
    } cases[] = {
        {"menu open", true, nullptr},
        {"door transition", false, "Door Transition"},
        {"room transition", false, "Room Transition"},
        {"instant transition", false, "Instant Transition"},
        {"intro splash", false, "Intro Splash Cinematic"},
    };
    ZCinematicMgr* cinematics = ZCinematicMgr::GetInstance();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        host.menuOpen = c.menu;
        if (c.running)
        {
            ZTransition* lasting = new ZTransition();
            lasting->duration = 10.0f;
            cinematics->Push(lasting, ZHashedString(c.running), 0);
        }
        EXPECT_TRUE(player->IsInputBlocked());
        player->Tick(0.125f, ZTickable::kPhaseFixed);
        EXPECT_EQ(spatial->Current.Position.x, 8.0f);
        if (c.running)
            cinematics->Remove(ZHashedString(c.running));
        host.menuOpen = false;
    }
    EXPECT_FALSE(player->IsInputBlocked());

    // Without a controller nothing moves.
    MapPlayer* bare = Make<MapPlayer>(nullptr);
    ZSpatialComponent* bareSpatial = AddComponent<ZSpatialComponent>(bare);
    AddComponent<OverworldComponent>(bare)->inputDelay = 0.0f;
    bare->Tick(0.125f, ZTickable::kPhaseFixed);
    EXPECT_EQ(bareSpatial->Current.Position.x, 0.0f);
}

// Arrived through a door, the figure is held by the keys down at its
// first step after the arrival (blocked or not) and by every key first
// pressed while the door's wipe still shows: a held key walks it nowhere,
// whatever other key walks it, until it is let go (in the wipe too); let
// go and pressed anew after the wipe, it walks. A key first pressed once
// the wipe is gone walks as soon as nothing else blocks the input (a menu
// opened after the wipe holds no key). Each row: the keys down at each
// step after the arrival ("-" none, "Menu" a menu open), the steps the
// wipe still shows, and the way the last step walks the figure ("" it
// stands).
TEST_F(GameEntitiesTest, MapPlayerArrivalHoldsTheKeysDownThroughADoorOrPressedInItsWipeUntilLetGo)
{
    const struct
    {
        const char* what;
        std::vector<const char*> keys;
        int blocked;
        const char* walks;
    } cases[] = {
        {"held through, the first step not blocked", {"MoveEast"}, 0, ""},
        {"held through the wipe", {"MoveEast", "MoveEast", "MoveEast"}, 2, ""},
        {"held through, let go and pressed anew", {"MoveEast", "MoveEast", "-", "MoveEast"}, 2, "east"},
        {"held through, let go in the wipe, pressed anew after it", {"MoveEast", "-", "MoveEast"}, 2, "east"},
        {"held through, let go and pressed anew in the wipe", {"MoveEast", "-", "MoveEast", "MoveEast"}, 3, ""},
        {"held through, another pressed after the wipe", {"MoveNorth", "MoveNorth", "MoveNorth+MoveEast"}, 2, "east"},
        {"held through, another pressed in the wipe", {"MoveNorth", "MoveNorth+MoveEast", "MoveNorth+MoveEast"}, 2, ""},
        {"held through, another pressed in the wipe, the held one let go",
         {"MoveNorth", "MoveNorth+MoveEast", "MoveEast"},
         2,
         ""},
        {"pressed in the wipe", {"-", "MoveEast", "MoveEast"}, 2, ""},
        {"pressed in the wipe, another after it", {"-", "MoveNorth", "MoveNorth+MoveEast"}, 2, "east"},
        {"pressed in the wipe, let go and pressed anew", {"-", "MoveEast", "MoveEast", "-", "MoveEast"}, 2, "east"},
        {"first pressed after the wipe", {"-", "-", "MoveEast"}, 2, "east"},
        {"first pressed after the wipe under a menu", {"-", "-", "MoveEast+Menu", "MoveEast"}, 2, "east"},
    };
    ZCinematicMgr* cinematics = ZCinematicMgr::GetInstance();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        MapPlayer* player = Make<MapPlayer>(nullptr);
        AddComponent<ZPlayerControllerComponent>(player);
        ZSpatialComponent* spatial = AddComponent<ZSpatialComponent>(player);
        spatial->Current.Position = ZVector3(120, 104, 0);
        OverworldComponent* overworld = AddComponent<OverworldComponent>(player);
        overworld->inputDelay = 0.0f;
        AddComponent<TeleportEntryComponent>(player)->HoldWalkingKeys();
        if (c.blocked > 0)
        {
            ZTransition* wipe = new ZTransition();
            wipe->duration = 10.0f;
            cinematics->Push(wipe, ZHashedString("Door Transition"), 0);
        }
        for (size_t step = 0; step < c.keys.size(); ++step)
        {
            if (c.blocked > 0 && static_cast<int>(step) == c.blocked)
                cinematics->Remove(ZHashedString("Door Transition"));
            const std::string keys = c.keys[step];
            host.menuOpen = keys.find("Menu") != std::string::npos;
            for (const char* action : {"MoveWest", "MoveEast", "MoveNorth", "MoveSouth"})
                SetAction(action, keys.find(action) != std::string::npos ? 1.0f : 0.0f);
            player->Tick(0.125f, ZTickable::kPhaseFixed);
        }
        host.menuOpen = false;
        const ZVector3 at = spatial->Current.Position;
        const std::string walked = std::string(at.y < 104.0f ? "north" : at.y > 104.0f ? "south" : "") +
                                   (at.x > 120.0f ? "east" : at.x < 120.0f ? "west" : "");
        EXPECT_EQ(walked, c.walks);
        for (const char* action : {"MoveWest", "MoveEast", "MoveNorth", "MoveSouth"})
            SetAction(action, 0.0f);
    }
}

// The held keys come from the figure's own controller: one the computer
// drives holds north and south through the door (their values cancel),
// then lets go of north; south, held through, does not walk the figure,
// whatever the keyboard holds.
TEST_F(GameEntitiesTest, MapPlayerArrivalReadsTheKeysOfItsOwnController)
{
    MapPlayer* player = Make<MapPlayer>(nullptr);
    ScriptedController* controller = AddComponent<ScriptedController>(player);
    ZSpatialComponent* spatial = AddComponent<ZSpatialComponent>(player);
    spatial->Current.Position = ZVector3(120, 104, 0);
    AddComponent<OverworldComponent>(player)->inputDelay = 0.0f;
    AddComponent<TeleportEntryComponent>(player)->HoldWalkingKeys();
    SetAction("MoveWest", 1.0f);
    controller->inputs = "MoveNorth MoveSouth";
    player->Tick(0.125f, ZTickable::kPhaseFixed);
    SetAction("MoveWest", 0.0f);
    controller->inputs = controller->values = "MoveSouth";
    player->Tick(0.125f, ZTickable::kPhaseFixed);
    EXPECT_EQ(spatial->Current.Position.y, 104.0f) << "south, held through the door, walked the figure";
    EXPECT_EQ(spatial->Current.Position.x, 120.0f);
}

TEST_F(GameEntitiesTest, SideViewPlayerBlockedWhileDead)
{
    Player* player = Make<Player>(nullptr);
    ZHealthComponent* health = AddComponent<ZHealthComponent>(player);
    health->health = 0;
    health->hurtState = 2;
    EXPECT_TRUE(player->IsInputBlocked());
    health->hurtState = 1;
    EXPECT_FALSE(player->IsInputBlocked());
}
