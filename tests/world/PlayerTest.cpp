// The side-view player and its components on tool-made rooms: input
// shaping, the 2-D camera, ladders, doors, start points, ground snapping,
// jump resets, death and the controller's steps.
#include <string>
#include <vector>

#include "TileWorld.h"
#include "common/LogCapture.h"
#include "components/ZAnimComponent.h"
#include "components/ZDialogConsumerComponent.h"
#include "components/ZDialogProviderComponent.h"
#include "components/ZFacingComponent.h"
#include "components/ZGameplayComponents.h"
#include "core/ZDataFileCache.h"
#include "core/ZWorldUp.h"
#include "entity/ZDataComponent.h"
#include "entity/ZScriptHandlers.h"
#include "entity/ZScriptLogic.h"
#include "entity/ZCameraComponent.h"
#include "entity/ZComponentFactory.h"
#include "entity/ZGUIDComponent.h"
#include "game/world/AttachmentInformantComponent.h"
#include "game/world/CombatComponent.h"
#include "game/world/PlayerComponents.h"
#include "ui/ZCinematicMgr.h"
#include "ui/ZTransition.h"
#include "game/world/WorldServices.h"
#include "input/ZControlMap.h"
#include "render/ZCamera.h"
#include "render/ZFont.h"

namespace
{
// A stick figure 6 wide and 16 high around its position, meeting the tiles
// (filter 2) and doors (bit 19) with the controller's components.
const char* kPlayer = R"(<E><Class Name="Player"/><Spatial/>
    <Physics><Constants FootSpeed="64" JumpTime="0.35"><Jump Height="28"/></Constants></Physics>
    <Collision Sweep="3"><Primitive Name="Body" Type="Box" Default="true" Filter="1">
        <Extents><Vector X="3" Y="8"/></Extents></Primitive></Collision>
    <Anim><Sequence Name="Idle" Duration="1" Loop="True" StartPlaying="True"/>
        <Sequence Name="Climb" Duration="1" Loop="True"/><Sequence Name="Jump" Duration="1" Loop="True"/>
        <Sequence Name="Land" Duration="0.1"/><Sequence Name="Walk" Duration="1" Loop="True"/>
        <Sequence Name="Crouch" Duration="1" Loop="True"/></Anim>
    <Facing Facing="Right"/><Crouch/><Climb/><Door/><Frob/><Camera/>
    <Cam2D><Extent><Vector X="32" Y="24"/></Extent></Cam2D>
    <PlayerController/><Health/><DialogProvider/><DialogConsumer/><Basing Role="child"/></E>)";

class PlayerTest : public TileWorld
{
protected:
    void SetUp() override
    {
        TileWorld::SetUp();
        ZComponentFactoryList().Add(&CreateGameComponent);
        GameHooks() = WorldGameHooks();
        GameHooks().playTune = &CountTune;
        GameHooks().startPoints = &StartPointList;
        tunes.clear();
        startPoints.Clear();
        host.gameCamera = &view;
        WorldUp = ZVector3(0.0f, -1.0f, 0.0f);
        ZControlMap* controls = ZControlMap::GetInstance();
        controls->AddGroup(ZHashedString("Gameplay"), false, true, true, false);
        for (const char* action : {"MoveLeft", "MoveRight", "Jump", "JumpDown", "Enter", "Interact", "AltWeapon",
                                   "Bomb", "Status"})
            controls->AddControl(ZHashedString("Gameplay"), ZHashedString(action), false);
        controls->AddGroup(ZHashedString("Menus"), false, true, true, false);
        for (const char* action : {"NavUp", "NavDown", "Cancel", "Accept"})
            controls->AddControl(ZHashedString("Menus"), ZHashedString(action), false);
    }

    void TearDown() override
    {
        TileWorld::TearDown();
        GameHooks() = WorldGameHooks();
        ZControlMap::DestroyInstance();
    }

    static void CountTune(const char* name, i32 priority) { tunes.push_back(name); }
    static ZArray<ZHandle>* StartPointList() { return &startPoints; }

    // Sets a control's value for this step (the previous one kept for
    // presses).
    static void Set(const char* action, f32 value, const char* group = "Gameplay")
    {
        ZControl* control = ZControlMap::GetInstance()->GetControl(ZHashedString(group), ZHashedString(action));
        ASSERT_NE(control, nullptr) << action;
        control->previousValue = control->value;
        control->value = value;
    }
    // Ages every control by one step: nothing counts as pressed afterwards.
    static void Age()
    {
        for (const char* group : {"Gameplay", "Menus"})
            for (i32 i = 0;; ++i)
            {
                ZControl* control = ZControlMap::GetInstance()->GetControlAt(
                    ZControlMap::GetInstance()->FindGroup(ZHashedString(group)), i);
                if (!control)
                    break;
                control->previousValue = control->value;
            }
    }

    Player* MakePlayer(const ZVector3& at)
    {
        Player* player = ComponentCast<Player>(Place(kPlayer, at));
        EXPECT_NE(player, nullptr);
        if (player)
            player->InitComponents();
        return player;
    }

    // One fixed step of the player: its tick, then its post-tick.
    void StepPlayer(Player* player, f32 dt = kStep)
    {
        player->Tick(dt, ZTickable::kPhaseFixed);
        player->PostTick(dt, ZTickable::kPhaseFixed);
        Age();
        host.gameTime += dt;
    }

    static ZVector3& Position(ZEntity* entity) { return Spatial(entity)->Current.Position; }

    ZCamera view{60.0f, 1.0f, 1.0f, 100.0f};
    static inline std::vector<std::string> tunes;
    static inline ZArray<ZHandle> startPoints;
};
} // namespace

TEST_F(PlayerTest, MoveShapingAndThreshold)
{
    const struct
    {
        f32 right, left, up, down, threshold, move;
    } cases[] = {
        {1.0f, 0.0f, 0.0f, 0.5f, -1.0f, 1.0f}, // diagonal: (1 - 0.5) / (1 - 0.5)
        {0.4f, 0.0f, 0.0f, 0.5f, -1.0f, 0.0f}, // the vertical part eats it all
        {1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 1.0f}, // m stops at 0.9: a full push still gives 1
        {0.0f, 0.6f, 0.0f, 0.0f, -1.0f, -0.6f},
        {1.0f, 1.0f, 0.0f, 0.0f, -1.0f, 0.0f},
        {0.49f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f}, // digital: below the threshold
        {0.5f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f},  // at it: full speed
        {0.0f, 0.7f, 0.0f, 0.0f, 0.5f, -1.0f},
    };
    for (const auto& c : cases)
    {
        const f32 move = Player::ApplyMovementThreshold(Player::ShapeMove(c.right, c.left, c.up, c.down), c.threshold);
        EXPECT_NEAR(move, c.move, 1e-5f) << c.right << " " << c.left << " " << c.up << " " << c.down;
    }
}

TEST_F(PlayerTest, CameraWindowClampSnapAndCatchUp)
{
    LoadRooms({tool_made_map::Room(0, 0, {}), tool_made_map::Room(1, 0, {}), tool_made_map::Room(0, 1, {}),
               tool_made_map::Room(1, 1, {})});
    const f32 wide[4] = {0.0f, 416.0f, 0.0f, 512.0f};
    for (int i = 0; i < 4; ++i)
        map.AreaBounds[i] = wide[i];
    Player* player = MakePlayer(ZVector3(256, 208, 0));
    Cam2DComponent* cam = player->GetComponent<Cam2DComponent>();
    ZSpatialComponent* spatial = Spatial(player);

    // A snap in the middle of a large area puts the view on the target.
    cam->SnapToTarget();
    EXPECT_EQ(view.GetPosition().x, 256.0f);
    EXPECT_EQ(view.GetPosition().y, 208.0f);
    EXPECT_EQ(view.GetPosition().z, -17.0f);

    // Plain mode: 10 pixels off the centre stays inside the window; 40
    // pixels pull the view to 32 from the target.
    const struct
    {
        f32 targetX, viewX;
    } window[] = {{266.0f, 256.0f}, {296.0f, 264.0f}, {250.0f, 264.0f}, {190.0f, 222.0f}};
    for (const auto& c : window)
    {
        spatial->LastDrawn = spatial->Drawn;
        spatial->Drawn.Position.x = c.targetX;
        cam->Update(kStep);
        EXPECT_EQ(view.GetPosition().x, c.viewX) << c.targetX;
        EXPECT_FALSE(cam->FollowRequest);
    }

    // An area one screen wide fixes x at left + 128 whatever the target
    // does.
    map.AreaBounds[3] = 256.0f;
    for (f32 x : {0.0f, 128.0f, 400.0f})
    {
        spatial->Drawn.Position.x = x;
        cam->Update(kStep);
        EXPECT_EQ(view.GetPosition().x, 128.0f);
    }
    map.AreaBounds[3] = 512.0f;

    // After a transition the slack is the distance to the target and
    // shrinks by max(slack, 48) * t until it is inside the extent.
    view.SetPosition(ZVector3(256.0f, 208.0f, -17.0f));
    spatial->LastDrawn.Position = ZVector3(256.0f, 308.0f, 0.0f);
    spatial->Drawn.Position = spatial->LastDrawn.Position;
    cam->Update(kStep); // plain: the slack becomes the distance (100)
    EXPECT_EQ(cam->SlackY, 100.0f);
    view.SetPosition(ZVector3(256.0f, 208.0f, -17.0f));
    cam->FollowRequest = true;
    cam->Update(0.5f);
    EXPECT_TRUE(cam->FollowRequest);
    EXPECT_NEAR(cam->SlackY, 50.0f, 1e-4f); // 100 - 100 * 0.5
    EXPECT_NEAR(view.GetPosition().y, 208.0f, 1e-4f);
    cam->Update(0.5f);
    EXPECT_NEAR(cam->SlackY, 25.0f, 1e-4f); // 50 - 50 * 0.5
    cam->Update(0.5f);                      // 25 is inside the extent 24? no: 25 > 24
    EXPECT_NEAR(cam->SlackY, 1.0f, 1e-4f);  // 25 - 48 * 0.5, never below 0
    cam->Update(0.5f);
    EXPECT_FALSE(cam->FollowRequest);

    // Facing left with the view to its left: no horizontal catch-up, the
    // vertical slack still shrinks.
    player->GetComponent<ZFacingComponent>()->facing = ZFacingComponent::kLeft;
    view.SetPosition(ZVector3(156.0f, 208.0f, -17.0f));
    spatial->LastDrawn.Position = ZVector3(256.0f, 308.0f, 0.0f);
    cam->SlackX = 100.0f;
    cam->SlackY = 100.0f;
    cam->FollowRequest = true;
    cam->Update(0.25f);
    EXPECT_FALSE(cam->Trailing);
    EXPECT_EQ(cam->SlackX, 100.0f);
    EXPECT_NEAR(cam->SlackY, 75.0f, 1e-4f);
}

TEST_F(PlayerTest, LadderAnchorPullTopAndRoomEdge)
{
    // Ladder column 4 from row 2 to 9 with solid ground at row 10; a second
    // ladder at column 31 continues into the room to the right (column 0).
    std::vector<std::string> rows(11, std::string(32, '.'));
    for (int r = 2; r <= 9; ++r)
        rows[r][4] = 'H';
    rows[10] = std::string(32, '#');
    rows[5][31] = 'H';
    std::vector<std::string> right(11, std::string(32, '.'));
    right[5][0] = 'H';
    LoadRooms({tool_made_map::Room(0, 0, rows), tool_made_map::Room(1, 0, right)});

    // Anchor: the box (6 wide, with the margin) over the ladder column in
    // its left column only, its right only, both or neither.
    const struct
    {
        f32 x;
        f32 anchor;
    } anchors[] = {
        {39.0f, 32.0f}, // the box reaches from column 4 into 5: ladder left only -> 8 * 5 - 8
        {31.0f, 40.0f}, // columns 3 and 4: ladder right only -> 8 * 3 + 16
        {36.0f, 40.0f}, // inside column 4 alone: nearest multiple of 8
        {100.0f, 104.0f},
    };
    Player* player = MakePlayer(ZVector3(36, 50, 0));
    for (const auto& c : anchors)
    {
        Position(player).x = c.x;
        EXPECT_EQ(ClimbComponent::GetLadderAnchor(player).x, c.anchor) << c.x;
    }

    // Climbing straight up is pulled by 10 t of the offset, never past the
    // anchor; sideways it is not pulled.
    Position(player) = ZVector3(37.0f, 50.0f, 0.0f);
    ASSERT_TRUE(ClimbComponent::TryStartClimb(player, false));
    EXPECT_TRUE(ClimbComponent::IsClimbing(player));
    f32 anchor = ClimbComponent::GetLadderAnchor(player).x;
    Spatial(player)->Current.Velocity = ZVector3(0.0f, -40.0f, 0.0f);
    ClimbComponent::UpdateClimb(player, 0.05f);
    EXPECT_NEAR(Position(player).x, 37.0f + (anchor - 37.0f) * 0.5f, 1e-4f);
    anchor = ClimbComponent::GetLadderAnchor(player).x;
    ClimbComponent::UpdateClimb(player, 0.5f);
    EXPECT_NEAR(Position(player).x, anchor, 1e-4f);
    Position(player).x = 37.0f;
    Spatial(player)->Current.Velocity = ZVector3(40.0f, -10.0f, 0.0f);
    ClimbComponent::UpdateClimb(player, 0.05f);
    EXPECT_EQ(Position(player).x, 37.0f);

    // At the top: only the feet on the ladder.
    Position(player) = ZVector3(36.0f, 20.0f, 0.0f); // box rows 1..3: ladder from row 2
    EXPECT_TRUE(ClimbComponent::IsAtLadderTop(player));
    Position(player).y = 40.0f;
    EXPECT_FALSE(ClimbComponent::IsAtLadderTop(player));
    // Above the ladder with nothing under the box: the climb stops.
    Position(player).y = -20.0f;
    Spatial(player)->Current.Velocity = ZVector3(0.0f, -40.0f, 0.0f);
    ClimbComponent::UpdateClimb(player, kStep);
    EXPECT_FALSE(ClimbComponent::IsClimbing(player));

    // From above: only the row under the feet counts.
    Position(player) = ZVector3(36.0f, 8.0f, 0.0f); // box rows 0..1, row 2 below is a ladder
    EXPECT_TRUE(ClimbComponent::TryStartClimb(player, true));
    ClimbComponent::StopClimb(player);
    Position(player).y = -4.0f; // row 1 below: empty
    EXPECT_FALSE(ClimbComponent::TryStartClimb(player, true));

    // Across the right edge: the box reaching into the next room finds its
    // ladder.
    Position(player) = ZVector3(258.0f, 44.0f, 0.0f);
    EXPECT_TRUE(ClimbComponent::LadderInBox(player, false, false));
    Position(player).y = 100.0f;
    EXPECT_FALSE(ClimbComponent::LadderInBox(player, false, false));
}

TEST_F(PlayerTest, StartPointsListedAndRemoved)
{
    Define("Start5.zdd", R"(<E><Spatial/><Start Priority="5"/></E>)");
    Define("Start2.zdd", R"(<E><Spatial/><DebugStart Priority="2"/></E>)");
    Define("Crouching.zdd", R"(<E><Crouch/></E>)");
    ZEntity* a = Make<ZEntity>("Start5.zdd");
    ZEntity* b = Make<ZEntity>("Start2.zdd");
    ZEntity* c = Make<ZEntity>("Start5.zdd");
    ASSERT_EQ(startPoints.Count(), 3u);
    EXPECT_EQ(ComponentCast<DebugStartComponent>(ResolveHandle(startPoints[0]))->Priority, 5);
    EXPECT_EQ(ComponentCast<DebugStartComponent>(ResolveHandle(startPoints[1]))->Priority, 2);
    ZEntity::Destroy(b);
    ASSERT_EQ(startPoints.Count(), 2u);
    EXPECT_EQ(ResolveHandle(startPoints[0]), a->GetComponent<DebugStartComponent>());
    EXPECT_EQ(ResolveHandle(startPoints[1]), c->GetComponent<DebugStartComponent>());
    EXPECT_FALSE(Make<ZEntity>("Crouching.zdd")->GetComponent<CrouchComponent>()->Crouching);
}

TEST_F(PlayerTest, SnapToGroundAndJumpReset)
{
    // Floor top at y = 80 (row 10).
    std::vector<std::string> rows(11, std::string(32, '.'));
    rows[10] = std::string(32, '#');
    LoadRoom(rows);
    Player* player = MakePlayer(ZVector3(100, 66, 0));
    // Raised by 4 to 62, the feet at 70: ground 10 below.
    player->SnapToGround(4.0f, 12.0f);
    ZPhysicsComponent* physics = Physics(player);
    EXPECT_NEAR(Position(player).y, 72.0f, 0.05f);
    EXPECT_TRUE(physics->OnGround);
    EXPECT_NEAR(Spatial(player)->Current.Velocity.y, physics->MaxFallSpeed, 1e-3f);
    EXPECT_EQ(Spatial(player)->Previous.Position.y, Position(player).y);

    // No ground within 12 pixels: back where it was.
    Position(player).y = 30.0f;
    player->SnapToGround(4.0f, 12.0f);
    EXPECT_EQ(Position(player).y, 30.0f);

    const struct
    {
        i32 maxJumps, left, newLeft;
    } resets[] = {{2, 2, 2}, {0, 0, 1}, {1, 0, 0}};
    for (const auto& c : resets)
    {
        physics->MaxJumps = c.maxJumps;
        physics->JumpsRemaining = c.left;
        physics->WallJumpEnabled = true;
        player->ResetJumpAbilities();
        EXPECT_EQ(physics->MaxJumps, 1);
        EXPECT_EQ(physics->JumpsRemaining, c.newLeft) << c.maxJumps;
        EXPECT_FALSE(physics->WallJumpEnabled);
    }
}

TEST_F(PlayerTest, DeathOnceAndTileContacts)
{
    LoadRoom({});
    Player* player = MakePlayer(ZVector3(100, 50, 0));
    ZHealthComponent* health = player->GetComponent<ZHealthComponent>();
    health->health = 3;
    ZCollisionContact contact;
    contact.ResponseNormal = ZVector3(1.0f, 0.0f, 0.0f);
    player->OnTileContact(ZHashedString("PM_OTT_Deadly"), contact);
    ASSERT_EQ(tunes.size(), 1u);
    EXPECT_EQ(tunes[0], "death.zms");
    // Health at 0, in any hurt state: no second death.
    for (i32 state : {0, 1, 2})
    {
        health->health = 0;
        health->hurtState = state;
        for (const char* type : {"PM_OTT_Deadly", "PM_OTT_VKill", "PM_OTT_HKill"})
            player->OnTileContact(ZHashedString(type), contact);
    }
    EXPECT_EQ(tunes.size(), 1u);
    // Crumbling and other tiles neither kill nor sound.
    health->health = 3;
    player->OnTileContact(ZHashedString("PM_OTT_Crumbling"), contact);
    player->OnTileContact(ZHashedString("PM_OTT_Solid"), contact);
    EXPECT_EQ(tunes.size(), 1u);
}

TEST_F(PlayerTest, EachMissingComponentKindIsLoggedOnce)
{
    LoadRoom({});
    Player::ForgetLoggedMissingComponents();
    LogCapture log;
    // A bare player lacks nearly everything; a second one has what the
    // controller's first test asks for but no crouch. Both are set up and
    // stepped twice: each kind is still logged once.
    for (const char* definition : {R"(<E><Class Name="Player"/><Spatial/><Physics/></E>)",
                                   R"(<E><Class Name="Player"/><Spatial/><Physics/><PlayerController/></E>)"})
        for (int round = 0; round < 2; ++round)
        {
            Player* player = ComponentCast<Player>(Place(definition, ZVector3(100, 50, 0)));
            ASSERT_NE(player, nullptr);
            player->InitComponents();
            player->Tick(kStep, ZTickable::kPhaseFixed);
            player->Tick(kStep, ZTickable::kPhaseFixed);
        }
    for (const char* kind : {"controller", "crouch", "camera", "frob", "basing", "door", "dialog provider",
                             "dialog consumer", "collision", "animation", "facing", "health", "climb"})
        EXPECT_EQ(log.Count(std::string("has no ") + kind + " component"), 1) << kind;
    EXPECT_EQ(log.Count("has no physics component"), 0);
}

TEST_F(PlayerTest, ACrumblingTileCrumblesUnderFootOnly)
{
    // A crumbling floor at row 10 (y 80..88), tiles 11..13.
    std::vector<std::string> rows(11, "");
    rows[10] = "...........ccc";
    struct Case
    {
        const char* what;
        ZVector3 normal;
        bool crumbles;
    } cases[] = {
        {"stood on", ZVector3(0, -1, 0), true},
        {"touched from the side", ZVector3(-1, 0, 0), false},
        {"struck from below", ZVector3(0, 1, 0), false},
        {"a steep slope", ZVector3(-0.71f, -0.70f, 0), false},
    };
    for (const Case& c : cases)
    {
        LoadRoom(rows);
        Player* player = MakePlayer(ZVector3(100, 72, 0));
        ZCollisionContact contact;
        contact.ResponseNormal = c.normal;
        contact.Point = ZVector3(100, 72, 0); // the feet on the tile's top at y 80
        player->OnTileContact(ZHashedString("PM_OTT_Crumbling"), contact);
        EXPECT_EQ(map.CrumblingTiles.Count() > 0, c.crumbles) << c.what;
        map.CrumblingTiles.Clear();
        ZEntity::Destroy(player);
    }
}

TEST_F(PlayerTest, DoorFoundLostEnteredAndPrompt)
{
    LoadRoom({});
    Define("Door.zdd", R"(<E><Spatial/><Collision><Primitive Name="Frame" Type="Box" Default="true" Filter="80000">
        <Extents><Vector X="4" Y="8"/></Extents></Primitive></Collision>
        <Door><Event Name="OnFrobbed"><Action Text="add Self Entries 1"/></Event></Door>
        <Data><Datum Name="Entries" Type="Int" Value="0"/></Data></E>)");
    Define("Closing.zdd", R"(<E><Spatial/><Collision><Primitive Name="Frame" Type="Box" Default="true" Filter="80000">
        <Extents><Vector X="4" Y="8"/></Extents></Primitive></Collision>
        <Door><Event Name="OnFrobbed"><Action Text="vanish"/></Event></Door></E>)");
    // "vanish" destroys the context's entity at once.
    RegisterScriptCommandHandler([](const ZHashedString& name, ZArray<ZString>&, ZHandle context, ZHandle) {
        if (name != ZHashedString("vanish"))
            return false;
        if (ZComponent* component = ComponentCast<ZComponent>(ResolveHandle(context)))
            ZEntity::Destroy(component->GetOwner());
        return true;
    });
    ZEntity* door = Place(R"(<E><Spatial/></E>)", ZVector3());
    ZEntity::Destroy(door);
    door = Make<ZEntity>("Door.zdd");
    Position(door) = ZVector3(100, 50, 0);
    Spatial(door)->ResetTransformHistory();
    Player* player = MakePlayer(ZVector3(102, 52, 0));
    DoorComponent* search = player->GetComponent<DoorComponent>();

    search->CurrentDoor = search->SearchDoor();
    EXPECT_EQ(search->CurrentDoor.GetId(), ZHandle::FromObject(door).GetId());
    EXPECT_TRUE(search->EnterCurrentDoor());
    ZDatum entries;
    ASSERT_TRUE(door->GetComponent<ZDataComponent>()->GetDatum(ZHashedString("Entries"), entries));
    EXPECT_EQ(entries.intValue, 1);

    // Found wherever the body (6 wide around the position) overlaps the
    // door's box (100 +- 4), at its edges too; a body beside it finds none.
    const struct
    {
        f32 x;
        bool found;
    } edges[] = {{94.5f, true}, {105.5f, true}, {91.0f, false}, {109.0f, false}};
    for (const auto& c : edges)
    {
        Position(player).x = c.x;
        EXPECT_EQ(search->SearchDoor().GetId(), c.found ? ZHandle::FromObject(door).GetId() : 0u) << "at " << c.x;
    }

    // Walked away: the next search clears it.
    Position(player).x = 150.0f;
    search->CurrentDoor = search->SearchDoor();
    EXPECT_EQ(search->CurrentDoor.GetId(), 0u);
    EXPECT_FALSE(search->EnterCurrentDoor());

    // Without a facing component nothing is found.
    Position(player).x = 102.0f;
    Define("Faceless.zdd", R"(<E><Spatial/><Collision><Primitive Name="Body" Type="Box" Default="true">
        <Extents><Vector X="3" Y="8"/></Extents></Primitive></Collision><Door/></E>)");
    ZEntity* faceless = Make<ZEntity>("Faceless.zdd");
    DoorComponent* facelessDoor = faceless->GetComponent<DoorComponent>();
    facelessDoor->DoorPrimitive = ZHashedString("Body");
    facelessDoor->DoorFilter = 1u << 19;
    Position(faceless) = ZVector3(102, 52, 0);
    EXPECT_EQ(facelessDoor->SearchDoor().GetId(), 0u);

    // A door that destroys itself when entered answers false.
    ZEntity* closing = Make<ZEntity>("Closing.zdd");
    Position(door).x = 500.0f;
    Position(closing) = ZVector3(100, 50, 0);
    search->CurrentDoor = search->SearchDoor();
    ASSERT_EQ(search->CurrentDoor.GetId(), ZHandle::FromObject(closing).GetId());
    EXPECT_FALSE(search->EnterCurrentDoor());

    // The prompt of a door exactly at the camera is centred on (128.5,
    // 80.5).
    Position(door) = ZVector3(60, 40, 0);
    Spatial(door)->ResetTransformHistory();
    view.SetPosition(ZVector3(60, 40, -17));
    search->CurrentDoor = ZHandle::FromObject(door);
    f32 x = 0.0f;
    f32 y = 0.0f;
    ASSERT_TRUE(search->GetPromptCentre(x, y));
    EXPECT_EQ(x, 128.5f);
    EXPECT_EQ(y, 80.5f);
}

TEST_F(PlayerTest, ControllerRunsJumpsCrouchesAndIsStunned)
{
    std::vector<std::string> rows(11, std::string(32, '.'));
    rows[10] = std::string(32, '#');
    LoadRoom(rows);
    Player* player = MakePlayer(ZVector3(100, 72, 0));
    ZPhysicsComponent* physics = Physics(player);
    for (int i = 0; i < 10; ++i)
        StepPlayer(player);
    ASSERT_TRUE(physics->OnGround);

    // Run right at the foot speed of 64.
    Set("MoveRight", 1.0f);
    const f32 x0 = Position(player).x;
    for (int i = 0; i < 30; ++i)
        StepPlayer(player);
    EXPECT_NEAR(Position(player).x - x0, 64.0f * 30.0f * kStep, 1.5f);
    EXPECT_EQ(player->GetComponent<ZFacingComponent>()->facing, ZFacingComponent::kRight);
    Set("MoveRight", 0.0f);

    // Crouching holds still.
    Set("JumpDown", 0.6f);
    Set("MoveLeft", 1.0f);
    StepPlayer(player);
    EXPECT_TRUE(player->GetComponent<CrouchComponent>()->Crouching);
    EXPECT_EQ(Spatial(player)->Current.Velocity.x, 0.0f);
    Set("JumpDown", 0.0f);
    Set("MoveLeft", 0.0f);
    StepPlayer(player);

    // Stunned: no move, no jump, facing kept.
    ZHealthComponent* health = player->GetComponent<ZHealthComponent>();
    health->remainingStun = 1.0f;
    Set("MoveLeft", 1.0f);
    Set("Jump", 1.0f);
    StepPlayer(player);
    EXPECT_EQ(Spatial(player)->Current.Velocity.x, 0.0f);
    EXPECT_TRUE(physics->OnGround);
    EXPECT_EQ(player->GetComponent<ZFacingComponent>()->facing, ZFacingComponent::kRight);
    health->remainingStun = 0.0f;
    Set("MoveLeft", 0.0f);
    Set("Jump", 0.0f);
    StepPlayer(player);

    // A jump leaves the ground and plays its tune.
    Set("Jump", 1.0f);
    StepPlayer(player);
    StepPlayer(player);
    EXPECT_FALSE(physics->OnGround);
    EXPECT_LT(Position(player).y, 72.0f);
    ASSERT_FALSE(tunes.empty());
    EXPECT_EQ(tunes[0], "jump.zms");
}

TEST_F(PlayerTest, DialogInputScrollsClosesAndAdvances)
{
    LoadRoom({});
    Player* player = MakePlayer(ZVector3(100, 50, 0));
    ZDialogConsumerComponent* consumer = player->GetComponent<ZDialogConsumerComponent>();
    const struct
    {
        i32 options, cursor, top;
    } scroll[] = {{8, 7, 3}, {8, 2, 0}, {8, 4, 2}, {3, 2, 0}, {3, 0, 0}};
    for (const auto& c : scroll)
    {
        consumer->ownOptions.Clear();
        for (i32 i = 0; i < c.options; ++i)
            consumer->ownOptions.Add(ZDialogOptionEntry());
        consumer->cursor = c.cursor;
        consumer->ClampScroll();
        EXPECT_EQ(consumer->top, c.top) << c.options << " " << c.cursor;
    }

    // With an open page, "NavDown" steps (and wraps) the cursor once the
    // page is typed; while it types nothing moves.
    consumer->page = ZString("Hello");
    consumer->ownOptions.Clear();
    for (i32 i = 0; i < 8; ++i)
        consumer->ownOptions.Add(ZDialogOptionEntry());
    consumer->cursor = 7;
    consumer->revealed = 2;
    const u32 events = host.dialogEvents;
    Set("NavDown", 1.0f, "Menus");
    StepPlayer(player);
    EXPECT_EQ(consumer->cursor, 7);
    EXPECT_EQ(host.dialogEvents, events);
    consumer->revealed = 5;
    Set("NavDown", 0.0f, "Menus");
    Age();
    Set("NavDown", 1.0f, "Menus");
    const ZVector3 before = Position(player);
    StepPlayer(player);
    EXPECT_EQ(consumer->cursor, 0);
    EXPECT_EQ(consumer->top, 0);
    EXPECT_EQ(host.dialogEvents, events + 1);
    EXPECT_EQ(Position(player).x, before.x); // the dialog took the step
    Set("NavDown", 0.0f, "Menus");

    // "Cancel" closes it and keeps the pause press.
    static int swallowed = 0;
    GameHooks().swallowPausePress = [] { ++swallowed; };
    Age();
    Set("Cancel", 1.0f, "Menus");
    StepPlayer(player);
    EXPECT_TRUE(consumer->page.IsEmpty());
    EXPECT_EQ(swallowed, 1);
}

TEST_F(PlayerTest, LandingEffectsAndLadderJumpOff)
{
    std::vector<std::string> rows(11, std::string(32, '.'));
    for (int r = 2; r <= 9; ++r)
        rows[r][4] = 'H';
    rows[10] = std::string(32, '#');
    LoadRoom(rows);
    Define("Landing.zdd", R"(<E><Spatial/></E>)");
    static int spawned = 0;
    spawned = 0;
    GameHooks().addSpawned = [](ZHandle) { ++spawned; };
    Player* player = MakePlayer(ZVector3(100, 72, 0));
    ZAnimComponent* anim = player->GetComponent<ZAnimComponent>();

    // A landing on a "NoEffects" tile plays "Land" but no tune and no dust;
    // on any other tile all three.
    ZCollisionContact contact;
    contact.Other = ZHandle::FromObject(static_cast<ZCollisionInterface*>(tiles));
    const struct
    {
        const char* type;
        size_t tunes;
        int dust;
    } landings[] = {{"PM_OTT_NoEffects", 0, 0}, {"PM_OTT_Solid", 1, 1}};
    for (const auto& c : landings)
    {
        tunes.clear();
        spawned = 0;
        anim->StopSequence(ZHashedString("Land"), true);
        contact.Piece.TileType = ZHashedString(c.type);
        Player::Land(player, &contact, nullptr, nullptr, nullptr);
        EXPECT_TRUE(anim->IsSequencePlaying(ZHashedString("Land"))) << c.type;
        EXPECT_EQ(tunes.size(), c.tunes) << c.type;
        EXPECT_EQ(spawned, c.dust) << c.type;
    }
    EXPECT_EQ(tunes[0], "landing.zms");

    // "Jump" on the ladder while holding down at 0.8 only lets go; at 0.5
    // it also jumps, with no jumps left.
    const struct
    {
        f32 down;
        bool jumps;
    } jumpOffs[] = {{0.8f, false}, {0.5f, true}};
    for (const auto& c : jumpOffs)
    {
        Position(player) = ZVector3(36.0f, 50.0f, 0.0f);
        Spatial(player)->Current.Velocity = ZVector3();
        Spatial(player)->ResetTransformHistory();
        ASSERT_TRUE(ClimbComponent::TryStartClimb(player, false));
        Physics(player)->JumpsRemaining = 0;
        Set("JumpDown", c.down);
        Set("Jump", 1.0f);
        StepPlayer(player);
        EXPECT_FALSE(ClimbComponent::IsClimbing(player)) << c.down;
        EXPECT_EQ(Spatial(player)->Current.Velocity.y < 0.0f, c.jumps) << c.down;
        Set("JumpDown", 0.0f);
        Set("Jump", 0.0f);
        Age();
    }
}

TEST_F(PlayerTest, EachLandingPuffIsNewAndLeavesNoStateInTheSave)
{
    LoadRoom({});
    Define("Landing.zdd", R"(<E><Spatial/><Lifetime Lifetime="0.25"/><Delete/></E>)");
    static ZArray<ZHandle> puffs;
    puffs.Clear();
    GameHooks().addSpawned = [](ZHandle puff) { puffs.Add(puff); };
    Player* player = MakePlayer(ZVector3(100, 50, 0));
    ZCollisionContact contact;
    contact.Other = ZHandle::FromObject(static_cast<ZCollisionInterface*>(tiles));
    contact.Piece.TileType = ZHashedString("PM_OTT_Solid");
    // Each puff lives its whole quarter second, whatever the one before
    // it spent; a spent puff destroyed stores nothing.
    for (int landing = 0; landing < 3; ++landing)
    {
        Player::Land(player, &contact, nullptr, nullptr, nullptr);
        ASSERT_EQ(puffs.Count(), static_cast<u32>(landing + 1));
        ZEntity* puff = ComponentCast<ZEntity>(Resolve(puffs[landing]));
        ASSERT_NE(puff, nullptr);
        EXPECT_EQ(puff->GetComponent<ZGUIDComponent>(), nullptr) << landing;
        ZLifetimeComponent* lifetime = puff->GetComponent<ZLifetimeComponent>();
        ASSERT_NE(lifetime, nullptr);
        EXPECT_FLOAT_EQ(lifetime->LifetimeRemaining, 0.25f) << landing;
        lifetime->LifetimeRemaining = -0.01f;
        ZEntity::Destroy(puff);
    }
    EXPECT_FALSE(ZSaveData::GetInstance()->HasEntityState(0));
}

TEST_F(PlayerTest, StatusAndGameOverDialogsOnThePlayer)
{
    LoadRoom({});
    Define("Status.zdd", R"(<E><DialogProvider Name="Status"><Callback Name="Equipment"/></DialogProvider></E>)");
    Define("GameOver.zdd", R"(<E><DialogProvider Name="GameOver"><Dialog Text="Over" NoLoc="true"/></DialogProvider></E>)");
    Player* player = MakePlayer(ZVector3(100, 50, 0));
    ZDialogProviderComponent* provider = player->GetComponent<ZDialogProviderComponent>();
    ZDialogConsumerComponent* consumer = player->GetComponent<ZDialogConsumerComponent>();

    // The status screen: all of its text at once, 15 cells wide, the
    // equipment heading from the callback.
    player->ShowStatus();
    EXPECT_EQ(consumer->GetProvider(), provider);
    EXPECT_EQ(provider->typingRate, 100000.0f);
    EXPECT_EQ(provider->width, 15);
    EXPECT_FALSE(consumer->page.IsEmpty());
    consumer->CloseDialog();

    // The game-over screen at the provider's defaults.
    player->ShowGameOver();
    EXPECT_EQ(consumer->GetProvider(), provider);
    EXPECT_EQ(provider->typingRate, -1.0f);
    EXPECT_EQ(provider->width, -1);
    EXPECT_EQ(provider->linesPerPage, -1);
    EXPECT_STREQ(consumer->page.GetText(), "Over");

    // Without a consumer nothing opens.
    Define("Mute.zdd", R"(<E><Class Name="Player"/><Spatial/><DialogProvider/></E>)");
    Player* mute = ComponentCast<Player>(Make<ZEntity>("Mute.zdd"));
    ASSERT_NE(mute, nullptr);
    mute->ShowStatus();
    EXPECT_EQ(mute->GetComponent<ZDialogProviderComponent>()->typingRate, -1.0f);
}

namespace
{
// The stick figure armed: attack, throw and drop sequences, a sword as its
// primary item, bombs and ammunition as data.
std::string ArmedPlayer(const char* secondary, int bombs)
{
    std::string text = kPlayer;
    text.replace(text.find("</Anim>"), 7,
                 R"(<Sequence Name="AttackHighWindup" Duration="1"/><Sequence Name="AttackHigh" Duration="1"/>
        <Sequence Name="AttackHighCooldown" Duration="1"/><Sequence Name="AttackLow" Duration="1"/>
        <Sequence Name="DownThrust" Duration="1"/><Sequence Name="UpThrust" Duration="1"/>
        <Sequence Name="Throw" Duration="1"/><Sequence Name="Drop" Duration="1"/></Anim>)");
    text.replace(text.rfind("</E>"), 4,
                 std::string(R"(<Combat/><Throw/><Equipment><Location Name="Primary" Capacity="1">
        <Equipment Definition="Sword"/></Location><Location Name="Secondary" Capacity="1">)") +
                     (secondary ? std::string("<Equipment Definition=\"") + secondary + "\"/>" : "") +
                     R"(</Location></Equipment><Data><Datum Name="Ammo" Type="Int" Value="1"/>
        <Datum Name="Bombs" Type="Int" Value=")" + std::to_string(bombs) + R"("/></Data></E>)");
    return text;
}
} // namespace

TEST_F(PlayerTest, AHitMakesTheAttackerOrTheWeaponsWielderTheLastTarget)
{
    LoadRoom({});
    std::string text = ArmedPlayer(nullptr, 0);
    text.replace(text.rfind("</E>"), 4, R"(<Allegiance Name="Player"/></E>)");
    Player* player = ComponentCast<Player>(Place(text, ZVector3(100, 50, 0)));
    ASSERT_NE(player, nullptr);
    player->InitComponents();
    ZHealthComponent* health = player->GetComponent<ZHealthComponent>();
    CombatComponent* combat = player->GetComponent<CombatComponent>();
    ASSERT_NE(combat, nullptr);
    const char* enemy = R"(<E><Allegiance Name="Enemy"/><Health/></E>)";
    ZEntity* walker = Place(enemy, ZVector3());
    ZEntity* turret = Place(enemy, ZVector3());
    ZEntity* bullet = Place(R"(<E><Allegiance Name="Enemy"/><Handler/></E>)", ZVector3());
    bullet->GetComponent<ZHandlerComponent>()->target = ZHandle::FromObject(turret);
    ZEntity* stray = Place(R"(<E><Allegiance Name="Enemy"/><Handler/></E>)", ZVector3());
    ZEntity* friendly = Place(R"(<E><Allegiance Name="Player"/></E>)", ZVector3());
    const struct
    {
        const char* what;
        ZEntity* attacker;
        ZEntity* target;
    } cases[] = {
        {"an enemy itself", walker, walker},
        {"a bullet names its shooter", bullet, turret},
        {"a handler naming nobody is taken as it is", stray, nullptr},
        {"a hit not taken changes nothing", friendly, turret},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        combat->SetTarget(ZHandle::FromObject(turret));
        health->health = 5;
        health->remainingInvulnerability = 0.0f;
        health->ApplyDamage(1, 0.0f, 0.0f, ZVector3(), ZHandle::FromObject(c.attacker), false, nullptr);
        EXPECT_EQ(Resolve(combat->GetTarget()), c.target ? static_cast<ZRTTIBase*>(c.target) : nullptr);
    }
}

TEST(PlayerAttackSequence, FirstMatchWins)
{
    struct Case
    {
        bool onGround, down, up, crouching, cooldown;
        const char* expected;
    } cases[] = {
        {false, true, true, true, true, "DownThrust"}, {false, false, true, true, true, "UpThrust"},
        {true, true, true, true, true, "AttackLow"},   {true, false, false, false, true, "AttackHigh"},
        {false, false, false, false, false, "AttackHighWindup"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Player::AttackSequence(c.onGround, c.down, c.up, c.crouching, c.cooldown),
                  ZHashedString(c.expected))
            << c.expected;
}

TEST_F(PlayerTest, AttacksThrowsAndDrops)
{
    std::vector<std::string> rows(11, std::string(32, '.'));
    rows[10] = std::string(32, '#');
    LoadRoom(rows);
    Define("Bomb.zdd", R"(<E><Throw><InitialVelocity><Normal><Vector X="60" Y="-90"/></Normal>
        <Drop><Vector X="0" Y="10"/></Drop></InitialVelocity></Throw></E>)");
    ZDataFileCache::GetInstance()->AddName(ZHashedString("Bomb"), ZHashedString("Bomb.zdd"));
    Player* player = ComponentCast<Player>(Place(ArmedPlayer(nullptr, 0), ZVector3(100, 72, 0)));
    ASSERT_NE(player, nullptr);
    player->InitComponents();
    for (int i = 0; i < 10; ++i)
        StepPlayer(player);
    ZAnimComponent* anim = player->GetComponent<ZAnimComponent>();
    AttachmentInformantComponent* informant = player->GetComponent<AttachmentInformantComponent>();
    auto playing = [&](const char* name) { return anim->IsSequencePlaying(ZHashedString(name)); };
    auto stopAll = [&] {
        for (const char* name : {"AttackHighWindup", "AttackHigh", "AttackHighCooldown", "AttackLow", "Throw", "Drop"})
            anim->StopSequence(ZHashedString(name), true);
    };

    // On the ground: the wind-up, with the primary item next and no cost.
    informant->costName = ZHashedString("Bombs");
    Set("Interact", 1.0f);
    StepPlayer(player);
    EXPECT_TRUE(playing("AttackHighWindup"));
    EXPECT_STREQ(informant->nextEntity.GetText(), "Sword");
    EXPECT_TRUE(informant->costName.IsNull());
    // Still attacking: a press does nothing, and the player stands.
    stopAll();
    anim->PlaySequence(ZHashedString("AttackHigh"), false, -1.0f);
    Set("Interact", 0.0f);
    Set("MoveRight", 1.0f);
    StepPlayer(player);
    EXPECT_EQ(Spatial(player)->Current.Velocity.x, 0.0f);
    Set("Interact", 1.0f);
    StepPlayer(player);
    EXPECT_FALSE(playing("AttackHighWindup"));
    Set("MoveRight", 0.0f);
    // During the cooldown a press goes straight to the second swing.
    stopAll();
    anim->PlaySequence(ZHashedString("AttackHighCooldown"), false, -1.0f);
    Set("Interact", 0.0f);
    StepPlayer(player);
    Set("Interact", 1.0f);
    StepPlayer(player);
    EXPECT_TRUE(playing("AttackHigh"));
    EXPECT_FALSE(playing("AttackHighWindup"));
    stopAll();
    Set("Interact", 0.0f);
    StepPlayer(player);

    // "Bomb" with no bombs: the bomb is next, but nothing is thrown.
    Set("Bomb", 1.0f);
    StepPlayer(player);
    EXPECT_STREQ(informant->nextEntity.GetText(), "Bomb");
    EXPECT_EQ(informant->costName, ZHashedString("Bombs"));
    EXPECT_EQ(informant->nextVelocity.x, 60.0f);
    EXPECT_FALSE(playing("Throw"));
    Set("Bomb", 0.0f);
    StepPlayer(player);
    // With bombs, crouching: a drop of the drop vector.
    player->GetComponent<ZDataComponent>()->SetDatum(ZHashedString("Bombs"), ZDatum::MakeInt(2));
    Set("JumpDown", 0.6f);
    StepPlayer(player);
    Set("Bomb", 1.0f);
    StepPlayer(player);
    EXPECT_TRUE(playing("Drop"));
    EXPECT_EQ(informant->nextVelocity.y, 10.0f);
    Set("JumpDown", 0.0f);
    Set("Bomb", 0.0f);
    StepPlayer(player);
    stopAll();
    // "AltWeapon" without a secondary item: ammunition is the cost, no
    // throw.
    Set("AltWeapon", 1.0f);
    StepPlayer(player);
    EXPECT_EQ(informant->costName, ZHashedString("Ammo"));
    EXPECT_FALSE(playing("Throw"));
}

namespace
{

class DialogFontHost : public TestHost
{
public:
    ZFont* GetDialogFont() override { return font; }
    ZFont* font = nullptr;
};
} // namespace

// While the game is paused (a menu or the console open) the controller
// answers nothing pressed: keys typed into the console neither swing, throw,
// crouch nor jump, and the first step after the pause acts on a new press.
TEST_F(PlayerTest, NothingActsWhileTheGameIsPaused)
{
    std::vector<std::string> rows(11, std::string(32, '.'));
    rows[10] = std::string(32, '#');
    LoadRoom(rows);
    Define("Knife.zdd", R"(<E><Throw/></E>)");
    ZDataFileCache::GetInstance()->AddName(ZHashedString("Knife"), ZHashedString("Knife.zdd"));
    Player* player = ComponentCast<Player>(Place(ArmedPlayer("Knife", 1), ZVector3(100, 72, 0)));
    ASSERT_NE(player, nullptr);
    player->InitComponents();
    for (int i = 0; i < 10; ++i)
        StepPlayer(player);
    ZAnimComponent* anim = player->GetComponent<ZAnimComponent>();
    ZPhysicsComponent* physics = Physics(player);
    ASSERT_TRUE(physics->OnGround);
    auto acting = [&] {
        for (const char* name : {"AttackHighWindup", "AttackLow", "Throw", "Drop"})
            if (anim->IsSequencePlaying(ZHashedString(name)))
                return std::string(name);
        if (player->GetComponent<CrouchComponent>()->Crouching)
            return std::string("Crouch");
        return physics->OnGround ? std::string() : std::string("Jump");
    };

    host.paused = true;
    for (const char* action : {"AltWeapon", "Interact", "JumpDown", "Jump", "Bomb"})
    {
        Set(action, 1.0f);
        StepPlayer(player);
        StepPlayer(player);
        EXPECT_EQ(acting(), "") << action;
        Set(action, 0.0f);
        StepPlayer(player);
    }

    host.paused = false;
    Set("Interact", 1.0f);
    StepPlayer(player);
    EXPECT_EQ(acting(), "AttackHighWindup");
}

TEST_F(PlayerTest, DialogBoxPlacement)
{
    LoadRoom({});
    ZFont font;
    DialogFontHost fontHost;
    fontHost.font = &font;
    fontHost.gameCamera = &view;
    ZEntityHost::Set(&fontHost);
    Player* player = MakePlayer(ZVector3(100, 100, 0));
    ZEntity* sign = Place("<E><Spatial/><DialogProvider/></E>", ZVector3(120, 100, 0));
    ZDialogConsumerComponent* consumer = player->GetComponent<ZDialogConsumerComponent>();
    struct Case
    {
        const char* what;
        bool ownDialog;
        f32 cameraY;
        f32 textY; // where the page is queued: the box at the top (32) or at the bottom
    } cases[] = {
        {"another's dialog, the player above the view's middle", false, 150, 176 + 32},
        {"another's dialog, the player below it", false, 50, 32 + 32},
        {"another's dialog, the player level with it", false, 100, 32 + 32},
        {"its own dialog stays at the top", true, 150, 32 + 32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZDialogProviderComponent* provider = c.ownDialog ? player->GetComponent<ZDialogProviderComponent>()
                                                         : sign->GetComponent<ZDialogProviderComponent>();
        ZDialogProviderComponent::Bind(provider, consumer);
        consumer->page = ZString("Hello");
        consumer->revealed = 5;
        view.SetPosition(ZVector3(100, c.cameraY, 0));
        font.PostTick();
        // During a room change the 2-D camera stays where it is.
        ZTransition* lasting = new ZTransition();
        lasting->duration = 10.0f;
        ZCinematicMgr::GetInstance()->Push(lasting, ZHashedString("Room Transition"), 0);
        player->PostTick(kStep, ZTickable::kPhaseLate);
        ZCinematicMgr::GetInstance()->Remove(ZHashedString("Room Transition"));
        // The page with its shadow a pixel lower, then the prompt.
        ASSERT_GT(font.GetQueue().Count(), 1u);
        EXPECT_EQ(font.GetQueue()[1].y, c.textY);
        consumer->CloseDialog();
    }
    ZEntityHost::Set(&host);
}
