/*
 * Takes the game from one room to another behind a wipe, in a cut or in a pan. The door and
 * instant kinds load their destination through ChangeRooms; the room kind loads nothing and only
 * moves two camera views and the player. All three end in FinishRoomChange, which has to follow
 * the load because it makes the entities the load left pending. The door and room kinds step from
 * the base class's elapsed time and step once more at full duration in End, so a run whose last
 * update fell short still reaches its final state.
 */
#include "game/display/ScreenTransitions.h"

#include <cmath>

#include "components/ZRenderableComponent.h"
#include "core/ZArray.h"
#include "core/ZHandle.h"
#include "core/ZString.h"
#include "entity/ZEntityHost.h"
#include "entity/ZScriptLogic.h"
#include "game/world/GameEntities.h"
#include "game/world/PlayerComponents.h"
#include "game/world/RoomChanges.h"
#include "game/world/RoomComponents.h"
#include "game/world/WorldEntities.h"
#include "game/world/WorldServices.h"
#include "physics/ZSpatialComponent.h"
#include "render/ZCamera.h"

// One record for the whole process, handed out by reference so that its entries can be set in
// place. Both entries may stay null; the door transition tests each before calling it.
DoorWipeHooks& GetDoorWipeHooks()
{
    static DoorWipeHooks hooks;
    return hooks;
}

namespace
{
// Resolves the handle afresh at each call, so no player pointer is carried across a map load.
// Callers test for null, which also covers a player entity that is not a PlayerBase. A ZEntityHost
// must exist.
PlayerBase* CurrentPlayer()
{
    return DynamicCast<PlayerBase>(ResolveHandle(ZEntityHost::Get()->GetPlayerHandle()));
}

ZString TextOf(ZHashedString name)
{
    const char* text = name.GetString();
    return ZString(text ? text : "");
}

// Loads the map and the room (named entities only) and puts the player at
// the start point of the name. A room the map does not have changes
// nothing: the world is never left half of each map.
void ChangeRooms(ZHashedString mapName, i32 roomX, i32 roomY, ZHashedString startPoint, bool forceRoom)
{
    if (!MapChangeReachesRoom(mapName, roomX, roomY))
        return;
    const WorldGameHooks& hooks = GameHooks();
    const bool mapChanged = hooks.loadMap ? hooks.loadMap(TextOf(mapName)) : false;
    // A changed map forces the room load even when the caller did not ask for it. The instant
    // transition passes false, so its room is forced only when loadMap reports a change; without a
    // loadMap hook the map counts as unchanged.
    if (hooks.loadRoomEntities)
        hooks.loadRoomEntities(roomX, roomY, forceRoom || mapChanged, true);
    if (PlayerBase* player = CurrentPlayer())
    {
        ZArray<ZHandle> none;
        PlacePlayerAtStartPoint(none, player, false, startPoint);
    }
}

// What every transition does at its end: the previous meshes go and the
// region's remaining entities are made.
void FinishRoomChange()
{
    const WorldGameHooks& hooks = GameHooks();
    if (WorldEntity* world = hooks.worldTiles ? hooks.worldTiles() : nullptr)
        world->HidePreviousMeshes();
    if (DynWorldEntity* dyn = hooks.dynWorldTiles ? hooks.dynWorldTiles() : nullptr)
        dyn->HidePreviousMeshes();
    if (hooks.spawnPendingRoomEntities)
        hooks.spawnPendingRoomEntities(false);
}

ZVector3 Lerp(const ZVector3& a, const ZVector3& b, f32 u)
{
    return ZVector3(a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u);
}

void Place(ZCamera* view, const ZVector3& at)
{
    if (view)
        view->SetPosition(at);
}
} // namespace

// ---- Door -----------------------------------------------------------------------------

DoorTransition::DoorTransition(ZHashedString mapName, i32 roomX, i32 roomY, ZHashedString startPoint, bool flag)
    : MapName(mapName), RoomX(roomX), RoomY(roomY), StartPoint(startPoint), Flag(flag)
{
    duration = kDuration;
}

void DoorTransition::Begin()
{
    duration = kDuration;
    elapsed = 0.0f;
    WipeY = 100.0f;
    const DoorWipeHooks& wipe = GetDoorWipeHooks();
    if (wipe.setVisible)
        wipe.setVisible(true);
    if (wipe.setOffsetY)
        wipe.setOffsetY(WipeY);
}

// The base update runs first and its answer is returned last, so the update that finishes the run
// still gets its step.
bool DoorTransition::Update(f32 time, f32 dt)
{
    const bool running = ZTransition::Update(time, dt);
    DoorStep(elapsed);
    return running;
}

void DoorTransition::End()
{
    const DoorWipeHooks& wipe = GetDoorWipeHooks();
    if (wipe.setVisible)
        wipe.setVisible(false);
    WipeY = 100.0f;
    // Has to come before FinishRoomChange: if no update got as far as 0.3, this step is the one
    // that changes the rooms. With t at 0.6 the midpoint test passes unless an earlier step
    // already crossed it.
    DoorStep(duration);
    FinishRoomChange();
    if (PlayerBase* player = CurrentPlayer())
        if (ZRenderableComponent* renderable = player->GetComponent<ZRenderableComponent>())
            renderable->SetVisible(true);
}

void DoorTransition::DoorStep(f32 t)
{
    // Tests for a crossing rather than a value, so a long frame cannot skip the change: steps at
    // 0.28 and 0.45 change rooms on the second, and the next step finds LastProgress at 0.45 and
    // does nothing. The initial -1 lets even a first step beyond 0.3 count.
    if (LastProgress < kMidpoint && t >= kMidpoint)
    {
        ++Changes;
        ChangeRooms(MapName, RoomX, RoomY, StartPoint, true);
        // Arrived through a door: the keys that walked the figure into it
        // do not walk it off the other side's door before it is seen.
        if (PlayerBase* player = CurrentPlayer())
            if (TeleportEntryComponent* entry = player->GetComponent<TeleportEntryComponent>())
                entry->HoldWalkingKeys();
    }
    // The offset runs from -2 at t = 0 up to 0 at 0.25, rests there until 0.35, then goes on to 2
    // at 0.6. The room change at 0.3 falls in the middle of the rest, with 0.05 s to spare on each
    // side.
    if (t < 0.25f)
        WipeY = 8.0f * (t - 0.25f);
    else if (t < 0.35f)
        WipeY = 0.0f;
    else
        WipeY = 8.0f * (t - 0.35f);
    if (GetDoorWipeHooks().setOffsetY)
        GetDoorWipeHooks().setOffsetY(WipeY);
    LastProgress = t;
}

// ---- Instant --------------------------------------------------------------------------

InstantTransition::InstantTransition(ZHashedString mapName, i32 roomX, i32 roomY, ZHashedString startPoint,
                                     bool horizontal)
    : MapName(mapName), RoomX(roomX), RoomY(roomY), StartPoint(startPoint), Horizontal(horizontal)
{
    duration = 0.0f;
}

void InstantTransition::Begin()
{
    duration = 0.0f;
    elapsed = 0.0f;
}

void InstantTransition::End()
{
    // Passes no force, unlike the door: a room on the same map is loaded with the force argument
    // false.
    ChangeRooms(MapName, RoomX, RoomY, StartPoint, false);
    FinishRoomChange();
}

// ---- Room -----------------------------------------------------------------------------

RoomTransition::RoomTransition(i32 mode, const ZVector3& shift, bool horizontal, i32 stepX, i32 stepY)
    : Mode(mode), Horizontal(horizontal)
{
    // The whole path is worked out here, and Update and End only replay it. The P points are the
    // path of view 1, which leaves by one room step; the Q points are the path of view 0, which
    // arrives by the same step. Without a player or its Cam2DComponent, P0 and Q0 keep their
    // default values.
    PlayerBase* player = CurrentPlayer();
    Cam2DComponent* cam2d = player ? player->GetComponent<Cam2DComponent>() : nullptr;
    ZSpatialComponent* spatial = player ? player->GetComponent<ZSpatialComponent>() : nullptr;
    if (cam2d)
    {
        P0 = cam2d->ClampToRoom(shift, stepX != 0, stepY != 0);
        bool outside = false;
        Q0 = cam2d->UpdateCamera(false, outside);
    }
    ZVector3 a = ComputeRoomCoordinates(P0, player, true, mode != 0);
    ZVector3 b = ComputeRoomCoordinates(Q0, player, false, mode != 0);
    // Measures how far apart the two views are once shift is applied, leaving out the axis of
    // travel: a step along x alone clears d.x, a step along y alone clears d.y. Below a distance
    // of 0.1 (0.01 squared) the views count as aligned and both corrections are dropped, which
    // makes T1 zero in a pan.
    ZVector3 d(shift.x + P0.x - Q0.x, shift.y + P0.y - Q0.y, shift.z + P0.z - Q0.z);
    if (stepY == 0)
        d.x = 0.0f;
    if (stepX == 0)
        d.y = 0.0f;
    if (d.x * d.x + d.y * d.y + d.z * d.z < 0.01f)
    {
        a = ZVector3();
        b = ZVector3();
    }
    P1 = P0;
    Q1 = Q0;
    // Corrections apply only across the direction of travel: x for a vertical step, y for a
    // horizontal one.
    if (stepX == 0)
    {
        P1.x = P0.x + a.x;
        Q1.x = Q0.x + b.x;
    }
    if (stepY == 0)
    {
        P1.y = P0.y + a.y;
        Q1.y = Q0.y + b.y;
    }
    // One room is 256 by 208 units. With stepX = 1 the leaving view ends 256 to the right of P1,
    // while the arriving view starts 256 to the left of Q1, so both cover the same distance in the
    // same time.
    const ZVector3 step(256.0f * static_cast<f32>(stepX), 208.0f * static_cast<f32>(stepY), 0.0f);
    P2 = ZVector3(P1.x + step.x, P1.y + step.y, P1.z);
    Q2 = ZVector3(Q1.x - step.x, Q1.y - step.y, Q1.z);
    // Starts the arriving view short by the leaving view's correction. If a.x is 16 on a vertical
    // step, P0 to P1 and Q3 to Q2 both move 16 in x, and the views stay in step while they align.
    Q3 = Q2;
    if (stepX == 0)
        Q3.x -= a.x;
    if (stepY == 0)
        Q3.y -= a.y;
    if (mode == 0)
        duration = 0.0f;
    else if (mode == 1)
    {
        // T1 is the time to align, T2 the time to cross. A horizontal pan with 16 units of
        // correction takes 0.032 + 0.512 = 0.544 s; a vertical one without correction takes 0.416
        // s.
        T1 = 0.002f * (std::fabs(P1.y - P0.y) + std::fabs(P1.x - P0.x));
        T2 = 0.002f * (std::fabs(step.y) + std::fabs(step.x));
        duration = T1 + T2;
    }
    // Read once at construction, so the player must already stand where the slide is to begin;
    // later steps overwrite the position from these two end points.
    if (spatial)
        PlayerStart = spatial->Current.Position;
    PlayerEnd = ZVector3(PlayerStart.x + 8.0f * static_cast<f32>(stepX),
                         PlayerStart.y + 8.0f * static_cast<f32>(stepY), PlayerStart.z);
}

bool RoomTransition::Update(f32 time, f32 dt)
{
    const bool running = ZTransition::Update(time, dt);
    PanStep(elapsed);
    return running;
}

void RoomTransition::End()
{
    PanStep(duration);
    FinishRoomChange();
}

void RoomTransition::PanStep(f32 t)
{
    ZVector3 a, b;
    // Two legs: up to T1 both views align and the player is left alone; after that they cross the
    // room step and the player slides. Clamping keeps an elapsed time beyond the duration at the
    // end points.
    if (t < T1)
    {
        const f32 u = T1 > 0.0f ? Clamp01(t / T1) : 1.0f;
        a = Lerp(P0, P1, u);
        b = Lerp(Q3, Q2, u);
    }
    else
    {
        // A cut has T1 and T2 at zero, so its first step lands here with u = 1 and puts both views
        // and the player at their ends without dividing by zero.
        const f32 u = T2 > 0.0f ? Clamp01((t - T1) / T2) : 1.0f;
        a = Lerp(P1, P2, u);
        b = Lerp(Q2, Q1, u);
        if (PlayerBase* player = CurrentPlayer())
            if (ZSpatialComponent* spatial = player->GetComponent<ZSpatialComponent>())
            {
                spatial->Current.Position = Lerp(PlayerStart, PlayerEnd, u);
                spatial->ResetTransformHistory();
            }
    }
    Place(GetWorldCameraView(1), a);
    Place(GetWorldCameraView(0), b);
}

// Each maker returns a new heap object and keeps no pointer to it, so its lifetime is in the
// caller's hands.
ZTransition* MakeDoorTransition(ZHashedString map, i32 roomX, i32 roomY, ZHashedString entry, bool flag)
{
    return new DoorTransition(map, roomX, roomY, entry, flag);
}

ZTransition* MakeInstantTransition(ZHashedString map, i32 roomX, i32 roomY, ZHashedString entry, bool horizontal)
{
    return new InstantTransition(map, roomX, roomY, entry, horizontal);
}

ZTransition* MakeRoomTransition(i32 mode, const ZVector3& shift, bool horizontal, i32 stepX, i32 stepY)
{
    return new RoomTransition(mode, shift, horizontal, stepX, stepY);
}
