// The overworld figure's walk: one 16-pixel cell at a time in the four
// compass directions, a cell per quarter second, on cell centres at
// 8 + 16k. A held direction turns the figure even when the way is blocked;
// arriving on a cell delivers the touches of what it now overlaps, and a
// step that ends outside the current area starts a room change. A step
// off the area toward a room the map does not have is blocked as a wall
// is. Data name "Overworld"; no keys, nothing saved (a loaded figure
// starts idle).
#pragma once

#include "core/ZMath.h"
#include "core/ZTypes.h"
#include "entity/ZComponentDefaults.h"
#include "entity/ZSerialComponent.h"

class PlayerBase;
struct RoomEdge;

class OverworldComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(OverworldComponent, ZSerialComponent)

public:
    Z_STATELESS_COMPONENT("Overworld")

    // One fixed step of dt seconds with the input x (east) and y (south),
    // each in [-1, 1].
    void Move(f32 dt, f32 x, f32 y);

    // The first of south, north, east and west with the largest positive
    // dot product with (x, y); ties go to the earlier; (0, 0) for none.
    static ZVector2 ChooseDirection(f32 x, f32 y);
    // The cell centre nearest to the value (8 + 16k).
    static f32 SnapToCell(f32 value);

    // What starts a room change: (the player, its position wrapped into
    // the room, its velocity, the edge left through, kind 1, the target
    // room x and y, the step across areas dx and dy). The room changes
    // install it; without it a step out of the area only ends there.
    typedef void (*RoomChangeStart)(PlayerBase* player, const ZVector3& position, const ZVector3& velocity,
                                    const RoomEdge& edge, i32 kind, i32 roomX, i32 roomY, i32 dx, i32 dy);
    static void SetRoomChangeStart(RoomChangeStart start);

    ZVector2 facing;
    i32 stepping = 0;
    ZVector2 stepStart;
    ZVector2 stepTarget;
    f32 stepDuration = 0.25f;
    f32 stepTime = 0.0f;
    f32 inputDelay = 0.2f;

private:
    void EndStep();
};
