// The side-view player from an arbitrary definition (.zdd bytes), steered
// by controls taken from the same bytes through a small room: a floor, a
// ladder through a platform, a one-way ledge, spikes and a door.
//
// Every child of the image's root defines the component it names, as when
// the player is made; then the player's one-time set-up, ground snap, jump
// reset and entry walk run, and it steps for a while: each step every
// "Gameplay" and "Menus" control takes a value from the bytes, the player's
// tick and post-tick run (fixed step and frame), and tile contacts, deaths
// and the two own dialogs are asked for in between. Whatever the definition
// lacks or holds, nothing may crash or leak.
#include <cstdint>
#include <cstring>

#include "FuzzInput.h"
#include "FuzzEntities.h"
#include "components/ZComponentRegistration.h"
#include "core/EZNode.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempString.h"
#include "core/ZTickManager.h"
#include "core/ZWorldUp.h"
#include "core/ZXMLElement.h"
#include "entity/ZComponentFactory.h"
#include "entity/ZDefinedComponent.h"
#include "entity/ZEngineScriptCommands.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityFactories.h"
#include "entity/ZScriptHandlers.h"
#include "entity/ZScriptLogic.h"
#include "game/world/GameEntities.h"
#include "game/world/PlayerComponents.h"
#include "game/world/RoomMap.h"
#include "game/world/WorldRegistration.h"
#include "game/world/WorldServices.h"
#include "input/ZControlMap.h"
#include "physics/CollisionDynamic.h"
#include "physics/ZCollisionComponent.h"
#include "physics/ZPhysicsRegistration.h"
#include "physics/ZSpatialComponent.h"
#include "platform/ZPlatform.h"

namespace
{
void IgnoreMissing(const char* message) {}

// The order matters: each name takes the next byte of a step, so moving one changes what a stored
// input does. These nine and the four of kMenus make the 13 bytes a step uses.
const char* const kGameplay[] = {"MoveLeft", "MoveRight", "Jump", "JumpDown", "Enter",
                                 "Interact", "AltWeapon", "Bomb", "Status"};
const char* const kMenus[] = {"NavUp", "NavDown", "Cancel", "Accept"};

// One map serves every input. It is static because SetCollisionRoomMap is given its address, which
// must outlive each run.
RoomMap& Map()
{
    static RoomMap map;
    return map;
}

void SetTile(MapRoom& room, i32 tx, i32 ty, i32 column, i32 row)
{
    // Tiles lie layer by layer, then column by column, and this writes layer 1. With rooms 32 wide
    // and 26 high, tile (6, 8) is at (32 + 6) * 26 + 8 = 996.
    MapTile& tile = room.Tiles[(1 * MapRoom::kWidth + tx) * MapRoom::kHeight + ty];
    tile.Column = column;
    tile.Row = row;
    tile.Source = kTileFromCell;
    tile.Swatch = 0;
}

// The registrations and the map outlast a single input, so they are made on the first call only; a
// repeat would add the same factories and handlers again.
void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    ZPlatform::SetMessageBoxesEnabled(false);
    RegisterPhysicsWithEntities();
    RegisterComponentsWithEntities();
    ZComponentFactoryList().Add(&CreateEngineComponentByName);
    ZComponentFactoryList().Add(&CreateGameComponent);
    RegisterScriptCommandHandler(&RunEngineScriptCommand);
    RegisterWorldWithPhysics();
    ZStreamMgr::SetErrorCallback(&IgnoreMissing);

    // Cells: (0, 0) empty, (1, 0) solid, (0, 1) ladder, (1, 1) ledge,
    // (2, 0) deadly, (2, 1) crumbling.
    TileSwatch swatch;
    swatch.GridStride = 3;
    swatch.GridColumns = 3;
    // The codes go in row by row, three to a row, so cell (column, row) is entry row * 3 + column:
    // the ladder at (0, 1) is entry 3.
    for (u8 code : {PM_OTT_None, PM_OTT_Solid, PM_OTT_Deadly, PM_OTT_Ladder, PM_OTT_Ledge, PM_OTT_Crumbling})
        swatch.TypeGrid.Add(code);
    RoomMap& map = Map();
    RoomMap::AppendSwatch(map.Swatches, swatch);
    for (i32 rx = 0; rx < 2; ++rx)
    {
        MapRoom& room = map.GetRoom(rx, 0);
        // Fills the whole room first, empty above row 20 and solid from there down. The loops that
        // follow overwrite single tiles, so they must come after it.
        for (i32 tx = 0; tx < MapRoom::kWidth; ++tx)
            for (i32 ty = 0; ty < MapRoom::kHeight; ++ty)
                SetTile(room, tx, ty, ty >= 20 ? 1 : 0, 0);
        for (i32 ty = 8; ty < 20; ++ty)
            SetTile(room, 6, ty, 0, 1);
        // The platform leaves out column 6, where the ladder passes through.
        for (i32 tx = 2; tx < 10; ++tx)
            if (tx != 6)
                SetTile(room, tx, 8, 1, 0);
        for (i32 tx = 14; tx < 19; ++tx)
            SetTile(room, tx, 15, 1, 1);
        // The spikes replace three tiles in the top row of the floor.
        for (i32 tx = 22; tx < 25; ++tx)
            SetTile(room, tx, 20, 2, 0);
        SetTile(room, 28, 19, 2, 1);
        SetTile(room, 31, 12, 0, 1);
    }
    // The vertical pair comes first, then the horizontal one. With tiles of 8 units, 26 rows give
    // 208 and two rooms of 32 columns give 512.
    const f32 bounds[4] = {0.0f, 208.0f, 0.0f, 512.0f};
    for (i32 i = 0; i < 4; ++i)
        map.AreaBounds[i] = map.PreviousBounds[i] = bounds[i];
    SetCollisionRoomMap(&map);

    ZControlMap* controls = ZControlMap::GetInstance();
    controls->AddGroup(ZHashedString("Gameplay"), true, true, false, false);
    for (const char* action : kGameplay)
        controls->AddControl(ZHashedString("Gameplay"), ZHashedString(action), false);
    controls->AddGroup(ZHashedString("Menus"), false, true, false, false);
    for (const char* action : kMenus)
        controls->AddControl(ZHashedString("Menus"), ZHashedString(action), false);
}

// The world's tile collision on a world entity, as the world files it.
ZEntity* MakeTileWorld()
{
    // The caller owns the entity and deletes it. If either component can't be made, the world
    // comes back without tile collision.
    ZEntity* world = new ZEntity();
    ZSpatialComponent* spatial = static_cast<ZSpatialComponent*>(
        RunComponentFactories(world, ZHashedString("Spatial").GetValue()));
    ZCollisionComponent* collision = static_cast<ZCollisionComponent*>(
        RunComponentFactories(world, ZHashedString("Collision").GetValue()));
    if (spatial && collision)
    {
        CollisionDynamic* tiles = new CollisionDynamic();
        tiles->SetFilter(2);
        tiles->SetOwner(spatial);
        collision->FilePrimitive(ZHashedString("THE_DYNAMIC_COLLISION"), tiles);
    }
    return world;
}

// Using the door adds 1 to its own Entries value, so that entering it also runs a script action.
const char* const kDoor = R"(<E><Spatial/><Collision><Primitive Name="Frame" Type="Box" Default="true"
    Filter="80000"><Extents><Vector X="4" Y="8"/></Extents></Primitive></Collision>
    <Door><Event Name="OnFrobbed"><Action Text="add Self Entries 1"/></Event></Door>
    <Data><Datum Name="Entries" Type="Int" Value="0"/></Data></E>)";

// The entity may already be deleted when this is asked, so the pointer is only compared and never
// followed.
bool Alive(ZHandle handle, ZEntity* entity)
{
    return ZHandleTable::GetInstance()->Resolve(handle) == entity;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    SetUpOnce();
    EZNode root;
    // An empty input has to stop here: the code below reads data[0] and takes remainders by size.
    if (size == 0 || !root.LoadFromMemory(data, size, "fuzz.zdd"))
        return 0;

    WorldUp = ZVector3(0.0f, 0.0f, 1.0f);
    ZEntity* world = MakeTileWorld();
    // The floor's top is at y = 20 * 8 = 160, so the door's position is 8 above it, at x = 200,
    // just right of the spikes in columns 22 to 24.
    ZEntity* door = MakeFromText(kDoor, ZVector3(200.0f, 152.0f, 0.0f));
    Player* player = new Player();
    // Taken before any definition or script runs, so that a later deletion of the player shows
    // through it.
    const ZHandle handle = ZHandle::FromObject(player);
    DefineComponents(player, root);
    if (ZSpatialComponent* spatial = player->GetComponent<ZSpatialComponent>())
    {
        // The first byte sets the start between x = 0 and 255, which is within the first room's
        // 256 units; y = 140 is 20 above the floor.
        spatial->Current.Position = ZVector3(static_cast<f32>(data[0]), 140.0f, 0.0f);
        // The position was written directly, so the history must be reset or it would still hold
        // the place before the move.
        spatial->ResetTransformHistory();
    }

    player->InitComponents();
    player->ResetJumpAbilities();
    player->SnapToGround(4.0f, 12.0f);
    player->StartEntryWalk();
    if (Cam2DComponent* cam = player->GetComponent<Cam2DComponent>())
        cam->SnapToTarget();

    ZControlMap* controls = ZControlMap::GetInstance();
    const f32 dt = 1.0f / 60.0f;
    // At most 48 steps of a sixtieth of a second, 0.8 seconds in all, ending early once the player
    // is deleted.
    for (u32 step = 0; step < 48 && Alive(handle, player); ++step)
    {
        u32 k = 0;
        auto next = [&]() -> f32 {
            // Each step starts 13 bytes after the last one and wraps round at the end of the
            // input. With 20 bytes, step 2 begins at 26 % 20 = 6.
            const u8 byte = data[(step * 13u + k++) % size];
            // Bytes up to 96 give 0, so a control is often at rest; above that the value climbs
            // evenly to 159 / 159 = 1 at byte 255.
            return byte < 96 ? 0.0f : static_cast<f32>(byte - 96) / 159.0f;
        };
        for (const char* action : kGameplay)
            if (ZControl* control = controls->GetControl(ZHashedString("Gameplay"), ZHashedString(action)))
            {
                // The old value has to be kept before the new one is written, since a press or
                // release is the difference between the two.
                control->previousValue = control->value;
                control->value = next();
            }
        for (const char* action : kMenus)
            if (ZControl* control = controls->GetControl(ZHashedString("Menus"), ZHashedString(action)))
            {
                control->previousValue = control->value;
                control->value = next();
            }
        player->Tick(dt, ZTickable::kPhaseFixed);
        // A tick can end with the player deleted, and the post-ticks must not be called on it
        // then.
        if (!Alive(handle, player))
            break;
        player->PostTick(dt, ZTickable::kPhaseFixed);
        player->PostTick(dt, ZTickable::kPhaseLate);
        RunDeferredActions();
        // Called directly, these contacts and the status dialog come up even if the steering never
        // reaches such a tile. The normal points up, as from a floor, since y grows downwards.
        if (step == 20)
        {
            ZCollisionContact contact;
            contact.ResponseNormal = ZVector3(0.0f, -1.0f, 0.0f);
            player->OnTileContact(ZHashedString("PM_OTT_Crumbling"), contact);
            player->OnTileContact(ZHashedString("PM_OTT_Deadly"), contact);
            player->ShowStatus();
        }
        // Asked for at step 36, which leaves steps 37 to 47 to run with the game-over request
        // made.
        if (step == 36)
            player->ShowGameOver();
    }
    // The player may have been deleted during the steps; deleting it again here would free it
    // twice.
    if (Alive(handle, player))
    {
        // The climbing helpers are called wherever the player ended up, so they must also cope
        // with no ladder nearby.
        ClimbComponent::UpdateClimb(player, dt);
        ClimbComponent::GetLadderAnchor(player);
        ClimbComponent::IsAtLadderTop(player);
        delete player;
    }
    delete door;
    delete world;
    // Runs what is still queued after the entities are deleted, so these actions may hold handles
    // that no longer resolve.
    RunDeferredActions();
    ZTempString::FreeAll();
    return 0;
}
