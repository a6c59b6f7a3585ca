/*
 * Moves the player between rooms of the side-view map, and between maps, when a step carries it
 * past the current area's bounds. CheckRoomExit finds the crossed edge and hands a position in the
 * entered room's frame to BeginRoomChange, which moves the figure, loads the room, adjusts the
 * view and pushes a transition. Positions are relative to the room map's current room, with y
 * growing downward, so a change of current room means shifting coordinates by whole rooms.
 * PlacePlayerAtStartPoint and KeepPlayerInArea put the figure back at a known place. Game-specific
 * steps go through GameHooks, whose entries may be unset.
 */
#include "game/world/RoomChanges.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "components/ZRenderableComponent.h"
#include "components/ZSmallComponents.h"
#include "core/ZLog.h"
#include "core/ZSort.h"
#include "core/ZTempString.h"
#include "entity/ZCameraComponent.h"
#include "entity/ZEntity.h"
#include "entity/ZScriptLogic.h"
#include "game/ZBaseGame.h"
#include "game/world/GameEntities.h"
#include "game/world/PlayerComponents.h"
#include "game/world/RoomComponents.h"
#include "game/world/WorldEntities.h"
#include "game/world/WorldRegistration.h"
#include "game/world/WorldServices.h"
#include "physics/ZBasingComponent.h"
#include "physics/ZCollisionComponent.h"
#include "physics/ZCollisionInstance.h"
#include "physics/ZSpatialComponent.h"
#include "render/ZCamera.h"
#include "ui/ZCinematicMgr.h"
#include "ui/ZTransition.h"

namespace
{
// A room is exactly one screen, twice Cam2DComponent's half sizes of 128 and 104, so an area of a
// single room leaves the view only one place.
constexpr f32 kRoomWidth = 256.0f;
constexpr f32 kRoomHeight = 208.0f;

f32 Clamp(f32 v, f32 lo, f32 hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// The three names are the keys transitions are pushed and removed under. Each is built at the
// first call, not during static initialisation.
const ZHashedString& DoorName()
{
    static const ZHashedString name("Door Transition");
    return name;
}

const ZHashedString& InstantName()
{
    static const ZHashedString name("Instant Transition");
    return name;
}

const ZHashedString& RoomName()
{
    static const ZHashedString name("Room Transition");
    return name;
}

// Removes whatever is listed under the name before pushing, so a repeated change replaces its
// transition. A null transition, as from an unset hook, still removes the old one.
void Push(ZTransition* transition, const ZHashedString& name)
{
    ZCinematicMgr* cinematics = ZCinematicMgr::GetInstance();
    cinematics->Remove(name);
    if (transition)
        cinematics->Push(transition, name, 0);
}

void DestroyListedEntities()
{
    if (ZBaseGame* game = ZBaseGame::GetExistingGame())
        game->DestroyAllEntities(false);
}

// Walks the whole list without stopping early, so with duplicate names the last one in list order
// wins. Entities without a spatial component are passed over, which is why callers read the
// position of the result unchecked.
ZEntity* LastNamed(ZHashedString name)
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    if (!game)
        return nullptr;
    ZEntity* found = nullptr;
    for (ZEntity* entity : game->EntityList)
    {
        ZNameComponent* named = entity ? entity->GetComponent<ZNameComponent>() : nullptr;
        if (named && named->Name == name && entity->GetComponent<ZSpatialComponent>())
            found = entity;
    }
    return found;
}

// Resets the history after the jump. CheckRoomExit works on the difference between current and
// previous position and would otherwise take the jump for a movement step.
void MovePlayerTo(ZSpatialComponent* spatial, const ZVector3& position)
{
    spatial->Current.Position = ZVector3(position.x, position.y, 0.0f);
    spatial->ResetTransformHistory();
}

// The view of a figure without a 2-D camera (the overworld's) is moved by
// nothing else: after a change of map or room it would keep the place the
// last area left it at, in that area's frame, and show the new area from
// outside it. It is put on the figure, held inside the area as the 2-D
// camera holds its own.
void PlaceViewInArea(PlayerBase* player, const ZVector3& at)
{
    ZCameraComponent* camera = player->GetComponent<ZCameraComponent>();
    ZCamera* view = camera ? camera->GetCamera() : nullptr;
    const RoomMap* map = GetCollisionRoomMap();
    if (!view || !map)
        return;
    // The view's centre stays half a screen inside each bound: an area from 0 to 512 allows x from
    // 128 to 384, one from 0 to 256 only 128.
    const f32 x = Clamp(at.x, map->AreaBounds[2] + Cam2DComponent::kHalfScreenWidth,
                        map->AreaBounds[3] - Cam2DComponent::kHalfScreenWidth);
    const f32 y = Clamp(at.y, map->AreaBounds[0] + Cam2DComponent::kHalfScreenHeight,
                        map->AreaBounds[1] - Cam2DComponent::kHalfScreenHeight);
    view->SetPosition(ZVector3(x, y, view->GetPosition().z));
}

// Whether the position (of the current room's frame) lies in a room of the
// map within the current area, or above the area's top over one of its
// rooms of the top row (the figure rises there and comes down again).
bool InAreaRoom(const RoomMap& map, const ZVector3& p)
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return false;
    // Summed in 64 bits because RoomOf can return the i32 limits, and adding the current room to
    // those would overflow.
    const i64 x = static_cast<i64>(map.CurrentRoomX) + RoomOf(p.x, kRoomWidth);
    // A row above the area is raised to its top row, so a figure high over a top room still counts
    // as inside it. Below the area there is no such allowance.
    const i64 y = std::max<i64>(static_cast<i64>(map.CurrentRoomY) + RoomOf(p.y, kRoomHeight), map.AreaRooms[1]);
    return map.AreaRooms[0] <= x && x < map.AreaRooms[2] && map.AreaRooms[1] <= y && y < map.AreaRooms[3] &&
           map.HasRoom(static_cast<i32>(x), static_cast<i32>(y));
}
} // namespace

// Number of room sizes to add to bring the value into 0 to size, both ends included. With size
// 256, -10 gives 1, 300 gives -1, and 256 gives 0 and stays where it is. Infinite and NaN values
// give 0.
f64 RoomWrapSteps(f32 value, f32 size)
{
    if (!std::isfinite(value))
        return 0.0;
    const f64 v = value, s = size;
    if (v < 0.0)
        return std::ceil(-v / s);
    if (v > s)
        return -std::ceil((v - s) / s);
    return 0.0;
}

// Computed in f64 so that many steps times the size lose no precision before the final rounding.
f32 WrapIntoRoom(f32 value, f32 size)
{
    return static_cast<f32>(static_cast<f64>(value) + RoomWrapSteps(value, size) * size);
}

// Index of the room holding the value, relative to the current one, rounded down: with size 256,
// -1 gives -1 and 255 gives 0. The far edge belongs to the next room, so 256 gives 1, whereas
// WrapIntoRoom leaves 256 alone.
i32 RoomOf(f32 value, f32 size)
{
    if (std::isnan(value))
        return 0;
    // The limits are tested before the cast because converting an out-of-range float to an integer
    // is undefined. NaN has to be caught earlier, as it fails both comparisons.
    const f64 room = std::floor(static_cast<f64>(value) / size);
    if (room <= static_cast<f64>(std::numeric_limits<i32>::min()))
        return std::numeric_limits<i32>::min();
    if (room >= static_cast<f64>(std::numeric_limits<i32>::max()))
        return std::numeric_limits<i32>::max();
    return static_cast<i32>(room);
}

namespace
{
// The last refusal told, so that a figure held against a refused edge step
// after step tells it once.
struct Refusal
{
    bool told = false;
    u32 map = 0;
    i32 roomX = 0;
    i32 roomY = 0;
};
Refusal lastRefusal;

// Called once a change begins or the player is placed, so that running into the same refused edge
// afterwards is logged again.
void ForgetRefusal()
{
    lastRefusal = Refusal();
}
} // namespace

// Without the mapHasRoom hook each target counts as reachable. A refusal is logged only when its
// map or room differs from the last one told, since CheckRoomExit can ask again at each step.
bool MapChangeReachesRoom(ZHashedString map, i32 roomX, i32 roomY)
{
    const WorldGameHooks& hooks = GameHooks();
    const char* text = map.GetString();
    const ZString name(text ? text : "");
    if (!hooks.mapHasRoom || hooks.mapHasRoom(name, roomX, roomY))
        return true;
    if (!lastRefusal.told || lastRefusal.map != map.GetValue() || lastRefusal.roomX != roomX ||
        lastRefusal.roomY != roomY)
    {
        ZLog::LogLine(ZTempString::Format("Room change: the map \"%s\" has no room (%d, %d); the change is "
                                          "refused and the player stays where it is.",
                                          name.GetText() ? name.GetText() : "", roomX, roomY));
        lastRefusal.told = true;
        lastRefusal.map = map.GetValue();
        lastRefusal.roomX = roomX;
        lastRefusal.roomY = roomY;
    }
    return false;
}

// The destination is picked in the order BeginRoomChange uses: a target map first, then a target
// room of this map, and only then the neighbour (nx, ny).
bool RoomChangeReachesRoom(const RoomMap& map, const RoomEdge& edge, i32 nx, i32 ny)
{
    if (edge.HasTargetMap)
        return MapChangeReachesRoom(edge.TargetMap, edge.TargetRoomX, edge.TargetRoomY);
    if (edge.HasTargetRoom)
        return map.HasRoom(edge.TargetRoomX, edge.TargetRoomY);
    return map.HasRoom(nx, ny);
}

// Compares this step's movement with the area bounds, top or bottom first and then the sides, and
// cuts the step at the edge it crossed. The entity itself is untouched until a crossing is
// accepted, held back or given up for a base.
void CheckRoomExit(ZEntity* entity)
{
    // While a door transition is listed the player is already leaving, and a second exit must not
    // start.
    if (const ZCinematicMgr* cinematics = ZCinematicMgr::GetExisting())
        if (cinematics->Contains(DoorName()))
            return;
    ZSpatialComponent* spatial = entity ? entity->GetComponent<ZSpatialComponent>() : nullptr;
    const RoomMap* map = GetCollisionRoomMap();
    if (!spatial || !map)
        return;
    ZVector3 p = spatial->Current.Position;
    ZVector3 v = spatial->Current.Velocity;
    const ZVector3 q = spatial->Previous.Position;
    const ZVector3 vq = spatial->Previous.Velocity;
    const ZVector3 d(p.x - q.x, p.y - q.y, p.z - q.z);
    // Written as a negated comparison so that a NaN movement also ends here, along with a step
    // that moved only in z or not at all.
    if (!(d.x * d.x + d.y * d.y > 0.0f))
        return;
    const f32 top = map->AreaBounds[0], bottom = map->AreaBounds[1], left = map->AreaBounds[2],
              right = map->AreaBounds[3];
    const i32 cx = map->CurrentRoomX, cy = map->CurrentRoomY;
    i32 dx = RoomOf(p.x, kRoomWidth);
    i32 dy = RoomOf(p.y, kRoomHeight);
    bool horizontal = true, vertical = false, raised = false, taken = false;
    // A crossing toward a room the map lacks through a side is taken back
    // along x; through the top or the bottom the figure goes on beyond the
    // area's edge in the same room.
    bool holdSide = false;
    RoomEdge edge;
    // A room the map lacks yields a default edge without targets. The column and room lookups are
    // dereferenced unchecked, relying on HasRoom having succeeded.
    const auto edgeOf = [map](i32 x, i32 y, i32 side) {
        if (!map->HasRoom(x, y))
            return RoomEdge();
        const RoomMap::Column* column = map->FindColumn(x);
        return column->Find(y)->value.Edges[side];
    };
    const auto roomExists = [map](i32 x, i32 y) {
        const RoomMap::Column* column = map->FindColumn(x);
        return map->ContainsColumn(x) && column && RoomMap::ContainsRoom(*column, y);
    };
    // Puts position and velocity at fraction t of the step. With the previous x at 250, a movement
    // of 10 and the edge at 256, t is 0.6.
    const auto crossAt = [&](f32 t) {
        p = ZVector3(q.x + d.x * t, q.y + d.y * t, q.z + d.z * t);
        v = ZVector3(vq.x + (v.x - vq.x) * t, vq.y + (v.y - vq.y) * t, vq.z + (v.z - vq.z) * t);
    };

    // A movement of zero along the axis is excluded because t divides by it.
    if (std::fabs(d.y) > 0.0f)
    {
        const bool below = p.y > bottom;
        if (below || p.y < top)
        {
            horizontal = false;
            // The edge record belongs to the room being left, one row back from where the step
            // ended. With the bottom at 208 and p.y at 210, dy is 1, so ly is the current row and
            // beyond the one under it.
            const i32 lx = cx + dx, ly = cy + dy + (below ? -1 : 1);
            const i32 beyond = below ? ly + 1 : ly - 1;
            const RoomEdge crossed = edgeOf(lx, ly, below ? kEdgeBottom : kEdgeTop);
            const f32 t = ((below ? bottom : top) - q.y) / d.y;
            const i32 enteredX = cx + RoomOf(q.x + d.x * t, kRoomWidth);
            // A top or bottom without a target needs an existing room beyond it. Otherwise nothing
            // is taken here and the figure may go on past the edge, as in a jump above the top
            // row.
            if ((crossed.HasExitPoint || crossed.HasTargetRoom || roomExists(lx, beyond)) &&
                RoomChangeReachesRoom(*map, crossed, enteredX, beyond))
            {
                vertical = true;
                edge = crossed;
                crossAt(t);
                // Entering downward starts at the new room's top, 0, and entering upward at its
                // bottom, 208.
                p.y = below ? 0.0f : kRoomHeight;
                // The column is taken again at the crossing point: a diagonal step that ends at x
                // 260 but crossed the bottom at x 250 enters column 0, not 1.
                dx = RoomOf(p.x, kRoomWidth);
                taken = true;
            }
        }
    }
    if (std::fabs(d.x) > 0.0f)
    {
        // After an accepted vertical crossing p is the cut position, so the side counts only if
        // that point already lay past it. The side's edge then replaces the vertical one.
        const bool beyondRight = p.x > right;
        if (beyondRight || p.x < left)
        {
            // A figure above the top that changed no room there uses the edges of the row beneath
            // it: p.y of -10 gives dy -1, raised to 0.
            i32 rows = dy;
            const bool above = p.y < top && !vertical;
            if (above)
                rows += 1;
            const i32 lx = cx + dx + (beyondRight ? -1 : 1), ly = cy + rows;
            const RoomEdge crossed = edgeOf(lx, ly, beyondRight ? kEdgeRight : kEdgeLeft);
            const f32 t = ((beyondRight ? right : left) - q.x) / d.x;
            const i32 enteredY = cy + RoomOf(q.y + d.y * t, kRoomHeight) + (above ? 1 : 0);
            if (RoomChangeReachesRoom(*map, crossed, cx + dx, enteredY))
            {
                raised = above;
                edge = crossed;
                crossAt(t);
                p.x = beyondRight ? 0.0f : kRoomWidth;
                // The row is taken at the side crossing, with the same correction of one for a
                // raised figure.
                dy = RoomOf(p.y, kRoomHeight) + (raised ? 1 : 0);
                taken = true;
            }
            else
            {
                holdSide = true;
            }
        }
    }
    if (!taken)
    {
        if (holdSide)
        {
            // Only x is restored and stopped, so a fall or jump along the refused side goes on.
            spatial->Current.Position.x = q.x;
            spatial->Current.Velocity.x = 0.0f;
        }
        return;
    }
    // A crossing that still ends in the current room changes nothing.
    if (dx == 0 && dy == 0)
        return;

    // A figure standing on a base is detached and put back to its previous transform, and no
    // change begins in this step. It can cross in a later step, free of the base.
    if (ZBasingComponent* basing = entity->GetComponent<ZBasingComponent>())
        if (basing->Base)
        {
            if (ZBasingComponent* base = basing->Base->GetComponent<ZBasingComponent>())
                base->OnUnbased(entity);
            basing->Base = nullptr;
            basing->HardAttach = false;
            spatial->Current = spatial->Previous;
            return;
        }

    // A raised figure keeps its negative y, so it enters the next room still above the top instead
    // of being wrapped to the bottom. In an area several rooms wide, x 300 becomes 44 while dx
    // carries the room.
    p.x = WrapIntoRoom(p.x, kRoomWidth);
    if (!raised)
        p.y = WrapIntoRoom(p.y, kRoomHeight);
    PlayerBase* player = DynamicCast<PlayerBase>(entity);
    if (!player)
        return;
    BeginRoomChange(player, p, v, edge, horizontal, cx + dx, cy + dy, dx, dy);
}

// Brings back a player that lies in no room of its area, first to a start point and, if that is
// missing or also outside, to the middle of the room.
void KeepPlayerInArea(ZEntity* entity)
{
    Player* player = DynamicCast<Player>(entity);
    ZSpatialComponent* spatial = player ? player->GetComponent<ZSpatialComponent>() : nullptr;
    // The room's middle, (128, 104), is tested first: if the current room itself is not part of
    // the area, no position in it could pass and the player would be moved again on each call.
    const RoomMap* map = GetCollisionRoomMap();
    if (!spatial || !map || player->IsInputBlocked() || !InAreaRoom(*map, ZVector3(128.0f, 104.0f, 0.0f)))
        return;
    // Copied before the figure is moved, because the log line reports where it was found.
    const ZVector3 p = spatial->Current.Position;
    if (InAreaRoom(*map, p))
        return;
    player->BeginAgain();
    ZArray<ZHandle>* listed = GameHooks().startPoints ? GameHooks().startPoints() : nullptr;
    if (listed && listed->Count() != 0)
        PlacePlayerAtStartPoint(*listed, player, true, ZHashedString());
    const bool atStart = InAreaRoom(*map, spatial->Current.Position);
    if (!atStart)
    {
        // An empty list with useStartPoint off and a null name selects the fixed position (128,
        // 120).
        ZArray<ZHandle> none;
        PlacePlayerAtStartPoint(none, player, false, ZHashedString());
    }
    ZLog::LogLine(ZTempString::Format("Player: the figure at (%.1f, %.1f) of room (%d, %d) lay in no room of its "
                                      "area; it is brought back to %s.",
                                      p.x, p.y, map->CurrentRoomX, map->CurrentRoomY,
                                      atStart ? "the area's start point" : "the middle of the room"));
}

// Position and velocity are already those of the entered room's frame, (nx, ny) is the neighbour
// reached and (dx, dy) its offset from the current room. Targets in the edge override the
// neighbour.
void BeginRoomChange(PlayerBase* player, const ZVector3& position, const ZVector3& velocity, const RoomEdge& edge,
                     bool horizontal, i32 nx, i32 ny, i32 dx, i32 dy)
{
    const RoomMap* map = GetCollisionRoomMap();
    ZSpatialComponent* spatial = player ? player->GetComponent<ZSpatialComponent>() : nullptr;
    if (!map || !spatial)
        return;
    const WorldGameHooks& hooks = GameHooks();
    i32 kind = static_cast<i32>(edge.Kind);
    if (kind != 0 && kind != 1)
    {
        ZLog::LogLine(ZTempString::Format("Room change: edge kind %d is neither a cut (0) nor a scroll (1); it cuts.",
                                          kind));
        kind = 0;
    }

    // Asked before anything is destroyed or moved, so a refused map change leaves the player and
    // the room as they were, whoever the caller is.
    if (edge.HasTargetMap && !MapChangeReachesRoom(edge.TargetMap, edge.TargetRoomX, edge.TargetRoomY))
        return;
    ForgetRefusal();

    // A door with map, room and entry all set leaves the rest to its transition. The figure is
    // hidden and its position is not changed here.
    if (edge.IsDoor && edge.HasTargetMap && edge.HasTargetRoom && edge.HasTargetEntry)
    {
        DestroyListedEntities();
        if (ZRenderableComponent* renderable = player->GetComponent<ZRenderableComponent>())
            renderable->SetVisible(false);
        Push(hooks.makeDoorTransition ? hooks.makeDoorTransition(edge.TargetMap, edge.TargetRoomX, edge.TargetRoomY,
                                                                 edge.TargetEntry, horizontal)
                                      : nullptr,
             DoorName());
        return;
    }

    // Saved before the figure moves and its history is reset; ComputeRoomCoordinates reads it back
    // when useStored is set.
    if (TransitionComponent* transition = player->GetComponent<TransitionComponent>())
        transition->StoredPosition = spatial->Previous.Position;
    Cam2DComponent* cam2d = player->GetComponent<Cam2DComponent>();
    if (cam2d)
        cam2d->FollowRequest = kind == 1;

    bool instant = false;
    if (edge.HasTargetMap)
    {
        DestroyListedEntities();
        Push(hooks.makeInstantTransition ? hooks.makeInstantTransition(edge.TargetMap, edge.TargetRoomX,
                                                                       edge.TargetRoomY, edge.TargetEntry, horizontal)
                                         : nullptr,
             InstantName());
        instant = true;
    }

    const i32 cx = map->CurrentRoomX, cy = map->CurrentRoomY;
    i32 tx = nx, ty = ny, ox = 0, oy = 0;
    if (edge.HasTargetRoom)
    {
        tx = edge.TargetRoomX;
        ty = edge.TargetRoomY;
        // For a scroll to a room that is not the neighbour, the offset shifts the starting room so
        // that the scroll still runs one room. From column 3 with dx 1 to target 7, ox is 3, the
        // start becomes 6 and stepX 1. A cut keeps the real distance, 4.
        if (kind == 1)
        {
            ox = tx - cx - dx;
            oy = ty - cy - dy;
        }
    }
    const ZVector3 prev = spatial->Previous.Position;
    // Held slightly inside the area because RoomOf counts the far edge as the next room: a
    // previous x of 256 in a one-room area would otherwise start the step from column 1.
    const f32 px = Clamp(prev.x, map->AreaBounds[2] + 0.01f, map->AreaBounds[3] - 0.01f);
    const f32 py = Clamp(prev.y, map->AreaBounds[0] + 0.01f, map->AreaBounds[1] - 0.01f);
    const i32 sx = cx + RoomOf(px, kRoomWidth) + ox;
    const i32 sy = cy + RoomOf(py, kRoomHeight) + oy;
    const i32 stepX = tx - sx, stepY = ty - sy;

    spatial->Current.Position = ZVector3(position.x, position.y, 0.0f);
    spatial->Current.Velocity = velocity;
    spatial->ResetTransformHistory();

    const bool changed = cx != tx || cy != ty;
    // Converts a position from the old current room's frame to the new one's: from column 3 to
    // column 5 it is -512 in x.
    const ZVector3 shift(static_cast<f32>((static_cast<f64>(cx) - tx) * kRoomWidth),
                         static_cast<f32>((static_cast<f64>(cy) - ty) * kRoomHeight), 0.0f);
    // Only a change within the same map gets here, since a target map has set instant above. The
    // layer meshes are swapped and the second view takes the game view's position before the new
    // room is loaded and the view is moved below.
    if ((edge.HasTargetMap || changed) && !instant)
    {
        if (WorldEntity* world = hooks.worldTiles ? hooks.worldTiles() : nullptr)
            world->SwapLayerMeshes();
        if (DynWorldEntity* dyn = hooks.dynWorldTiles ? hooks.dynWorldTiles() : nullptr)
            dyn->SwapLayerMeshes();
        ZBaseGame* game = ZBaseGame::GetExistingGame();
        ZCamera* first = game ? game->GetGameCamera() : nullptr;
        ZCamera* second = hooks.previousView ? hooks.previousView() : nullptr;
        if (first && second && first != second)
            second->SetPosition(first->GetPosition());
        if (hooks.loadRoomEntities)
            hooks.loadRoomEntities(tx, ty, edge.HasTargetMap, true);
    }

    // Looked up after the room's entities were loaded, so that an entry point among them can be
    // found. Without a match the figure keeps the position it crossed at.
    if (edge.HasTargetEntry)
        if (ZEntity* entry = LastNamed(edge.TargetEntry))
        {
            MovePlayerTo(spatial, entry->GetComponent<ZSpatialComponent>()->Current.Position);
            player->SnapToGround(4.0f, 12.0f);
        }

    if (kind == 0 && cam2d)
        cam2d->SnapToTarget();

    // The view is converted only along an axis without a step; the stepped axis is left to the
    // transition, which receives the steps. Leaving through the bottom in column 5 of an area
    // whose current column is 3 gives stepX 0, so the view moves by -512 in x and stays in y.
    const ZVector3 viewShift(stepX == 0 ? shift.x : 0.0f, stepY == 0 ? shift.y : 0.0f, 0.0f);
    if (ZCameraComponent* camera = player->GetComponent<ZCameraComponent>())
        if (ZCamera* view = camera->GetCamera())
        {
            const ZVector3 at = view->GetPosition();
            view->SetPosition(ZVector3(at.x + viewShift.x, at.y + viewShift.y, at.z));
        }

    if (!instant)
        Push(hooks.makeRoomTransition ? hooks.makeRoomTransition(kind, viewShift, horizontal, stepX, stepY) : nullptr,
             RoomName());
}

// Shifts the point by the whole rooms that would wrap the entity's position into one room, then
// measures it from the screen centre with both axes flipped. With the entity at x 300, a point at
// x 310 becomes 54 and the result 74. Disabled, it returns zero.
ZVector3 ComputeRoomCoordinates(ZVector3 point, ZEntity* entity, bool useStored, bool enable)
{
    if (!enable)
        return ZVector3();
    ZSpatialComponent* spatial = entity ? entity->GetComponent<ZSpatialComponent>() : nullptr;
    ZVector3 a = spatial ? spatial->Current.Position : ZVector3();
    if (useStored)
        if (TransitionComponent* transition = entity ? entity->GetComponent<TransitionComponent>() : nullptr)
            a = transition->StoredPosition;
    point.x += static_cast<f32>(RoomWrapSteps(a.x, kRoomWidth) * kRoomWidth);
    point.y += static_cast<f32>(RoomWrapSteps(a.y, kRoomHeight) * kRoomHeight);
    return ZVector3(128.0f - point.x, 104.0f - point.y, point.z);
}

// Sorts higher priorities first, then start points nearer to the current room, counted in rooms
// across plus rooms down: one in room offset (-2, 1) has distance 3. Handles that no longer
// resolve, and owners without a position, compare equal.
i32 CompareStartPoints(const ZHandle* a, const ZHandle* b, void* context)
{
    DebugStartComponent* sa = a ? DynamicCast<DebugStartComponent>(ResolveHandle(*a)) : nullptr;
    DebugStartComponent* sb = b ? DynamicCast<DebugStartComponent>(ResolveHandle(*b)) : nullptr;
    if (!sa || !sb)
        return 0;
    if (sa->Priority != sb->Priority)
        return sb->Priority > sa->Priority ? 1 : -1;
    ZSpatialComponent* pa = sa->GetOwner() ? sa->GetOwner()->GetComponent<ZSpatialComponent>() : nullptr;
    ZSpatialComponent* pb = sb->GetOwner() ? sb->GetOwner()->GetComponent<ZSpatialComponent>() : nullptr;
    if (!pa || !pb)
        return 0;
    // Taken in f64 because the absolute value of the lowest i32, which RoomOf can return, does not
    // fit an i32.
    const auto distance = [](const ZVector3& at) {
        return std::fabs(static_cast<f64>(RoomOf(at.x, kRoomWidth))) +
               std::fabs(static_cast<f64>(RoomOf(at.y, kRoomHeight)));
    };
    const f64 ra = distance(pa->Current.Position), rb = distance(pb->Current.Position);
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

// With useStartPoint the first sorted start point is used, otherwise the entity called name or the
// position (128, 120). The caller's array is reordered in place.
void PlacePlayerAtStartPoint(ZArray<ZHandle>& startPoints, PlayerBase* player, bool useStartPoint,
                             ZHashedString name)
{
    ZSpatialComponent* spatial = player ? player->GetComponent<ZSpatialComponent>() : nullptr;
    if (!spatial)
        return;
    ForgetRefusal();
    ZHandle chosen;
    if (startPoints.Count() != 0)
    {
        ZQuickSort(&startPoints[0], startPoints.Count(), &CompareStartPoints, nullptr);
        // A start point is chosen only without a name. With useStartPoint and a name, or an empty
        // list, the handle stays unset, and the figure is only stopped and not moved to a start
        // point.
        if (name.IsNull())
            chosen = startPoints[0];
    }
    if (useStartPoint)
    {
        spatial->Current.Velocity = ZVector3();
        spatial->ResetTransformHistory();
        if (DebugStartComponent* start = DynamicCast<DebugStartComponent>(ResolveHandle(chosen)))
        {
            ZSpatialComponent* at = start->GetOwner() ? start->GetOwner()->GetComponent<ZSpatialComponent>() : nullptr;
            MovePlayerTo(spatial, at ? at->Current.Position : ZVector3(128.0f, 120.0f, 0.0f));
        }
    }
    else
    {
        ZVector3 at(128.0f, 120.0f, 0.0f);
        if (!name.IsNull())
            if (ZEntity* entry = LastNamed(name))
                at = entry->GetComponent<ZSpatialComponent>()->Current.Position;
        MovePlayerTo(spatial, at);
    }
    // The lift follows the body's height: a box with half height 16 gives 12, and one of 8 gives
    // the same 4 as a figure without a box.
    f32 lift = 4.0f;
    ZCollisionComponent* collision = player->GetComponent<ZCollisionComponent>();
    if (ZCollisionBox* box = collision ? ComponentCast<ZCollisionBox>(collision->GetCurrentPrimitive()) : nullptr)
        lift = box->HalfExtents.y - 8.0f + 4.0f;
    player->SnapToGround(lift, 12.0f);
    player->StartEntryWalk();
    // The view is placed last, once snapping to the ground and the entry walk have had their
    // effect on the figure's position.
    if (Cam2DComponent* cam2d = player->GetComponent<Cam2DComponent>())
        cam2d->SnapToTarget();
    else
        PlaceViewInArea(player, spatial->Current.Position);
}
