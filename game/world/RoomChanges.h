// Room exits, room changes and start points.
//
// The player moves freely inside the current area. Once a step takes it
// across the area's boundary, CheckRoomExit picks the edge of the room it
// left and BeginRoomChange moves it into the new room: through a door
// transition or an instant transition (another map or place), or by
// re-basing the world onto the new room and sliding or cutting to it with
// a room transition. The transitions run under their names on the
// cinematic manager ("Door Transition", "Instant Transition", "Room
// Transition"); the game makes them through its hooks.
//
// Positions are pixels relative to the current room's top-left corner;
// rooms are 256 x 208 pixels. Main thread only.
#pragma once

#include "core/ZArray.h"
#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZMath.h"
#include "core/ZTypes.h"
#include "game/world/RoomMap.h"

class ZEntity;
class PlayerBase;

// Once per fixed step (the players' post-tick). A crossing is taken only
// into a room the map has (RoomChangeReachesRoom): a step toward a room it
// lacks through a side (also from above the area's top) is taken back
// along x, the velocity across it dropped; through the top or the bottom
// the figure goes on beyond the area's edge in the same room: from above
// it comes down again, and below KeepPlayerInArea brings it back.
void CheckRoomExit(ZEntity* entity);

// Whether a room change through the edge into room (nx, ny) ends in a room
// the map has: the edge's target room when it names one, else (nx, ny),
// in the loaded map; a change into another map asks MapChangeReachesRoom
// of the edge's target map and room.
bool RoomChangeReachesRoom(const RoomMap& map, const RoomEdge& edge, i32 nx, i32 ny);

// Whether a change into the room of the named map (the loaded one or
// another, through the game's hook; every room counts as there without it)
// may be made. Every change of map or place asks it before anything
// changes: a change it refuses is refused whole, the player stays where it
// is, and one log line tells; the same refusal is not told again until the
// player has been placed or changed room since.
bool MapChangeReachesRoom(ZHashedString map, i32 roomX, i32 roomY);

// Once per fixed step after the exit test: a side-view figure whose
// position lies in no room of the map within the current area (fallen
// below a floor with no room beneath, or put where the area has none;
// above the area's top over a room of its top row counts as in it) is
// brought back at once, as after a death but with its journey and health
// as they are: begun again (Player::BeginAgain) at the area's best start
// point, or in the middle of the current room when the area lists none;
// one log line. Nothing happens while its input is blocked (a room change,
// dying, a menu), or when the current room itself is missing or lies
// outside the current area (no area loaded).
void KeepPlayerInArea(ZEntity* entity);

// Starts the change into room (nx, ny), dx and dy rooms away, with the
// player at the entry position and velocity. An edge kind other than 0 or 1
// is taken as 0 (one log line); the edge itself is not changed.
void BeginRoomChange(PlayerBase* player, const ZVector3& position, const ZVector3& velocity, const RoomEdge& edge,
                     bool horizontal, i32 nx, i32 ny, i32 dx, i32 dy);

// The offset from the point to the centre of the room holding the entity's
// position (its transition position with useStored), the point moved by
// the same whole rooms; (0, 0, 0) when enable is false.
ZVector3 ComputeRoomCoordinates(ZVector3 point, ZEntity* entity, bool useStored, bool enable);

// Places the player: at the best start point of the list with
// useStartPoint (the list is sorted in place; a name given moves nothing),
// else at the last entity of the game's list carrying the name (the room's
// (128, 120) without one). Then the ground snap, the entry walk and the
// camera snap (a player without a 2-D camera has its view put on it, held
// inside the area).
void PlacePlayerAtStartPoint(ZArray<ZHandle>& startPoints, PlayerBase* player, bool useStartPoint,
                             ZHashedString name);

// The order of start points: the higher priority first, then the one whose
// room is nearer to the current one (|x| + |y| in rooms). 0 for handles
// that are not start points.
i32 CompareStartPoints(const ZHandle* a, const ZHandle* b, void* context);

// value + k * size for the whole k that puts it in [0, size] (0 and size
// themselves stay), as a loop adding or subtracting size would; a value
// that is not finite is returned as it is.
f32 WrapIntoRoom(f32 value, f32 size);
// How many whole sizes the wrap adds (negative: subtracts).
f64 RoomWrapSteps(f32 value, f32 size);
// floor(value / size) held to the range of i32 (0 for a value that is not
// a number).
i32 RoomOf(f32 value, f32 size);
