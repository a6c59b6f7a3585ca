/*
 * Moves a figure over a grid of 16-pixel cells by sliding it from one cell centre to the next.
 * Move is called once per fixed step: it first closes a step whose time has run out, then may
 * begin a new one, then places the figure along the way. Beginning a step takes a direction, a
 * free path and a target that does not lead to a missing room. EndStep handles the arrival and
 * hands an exit from the area to the installed room change function. ExitAt serves both the test
 * before a step and the arrival after it, so the two agree on where the figure leaves.
 */
#include "game/world/OverworldComponent.h"

#include <cmath>

#include "components/ZAnimComponent.h"
#include "entity/ZEntity.h"
#include "game/world/GameEntities.h"
#include "game/world/RoomChanges.h"
#include "game/world/RoomMap.h"
#include "game/world/WorldRegistration.h"
#include "physics/ZCollision.h"
#include "physics/ZCollisionComponent.h"
#include "physics/ZCollisionWorld.h"
#include "physics/ZSpatialComponent.h"

namespace
{
OverworldComponent::RoomChangeStart roomChangeStart = nullptr;

constexpr f32 kCell = 16.0f;
// Shorter than the 16 pixels of a step, so the sweep stops 3.5 pixels before the next cell's
// centre.
constexpr f32 kProbe = 12.5f;
constexpr u32 kProbeIgnoredBit = 1u << 17;

// Where a figure at p (of the current room's frame) has got to: outside
// the current area or not, the step (cx, cy) in rooms, and the edge of the
// room it left (the empty edge when that room is missing).
struct Exit
{
    bool outside = false;
    i32 cx = 0;
    i32 cy = 0;
    RoomEdge edge;
};

Exit ExitAt(const RoomMap& map, const ZVector3& p)
{
    Exit exit;
    const f32 top = map.AreaBounds[0], bottom = map.AreaBounds[1], left = map.AreaBounds[2],
              right = map.AreaBounds[3];
    // Floor, not a plain cast, so that positions left of or above the frame give negative steps: x
    // = -8 gives -1, where a cast would give 0.
    exit.cx = static_cast<i32>(std::floor(p.x / 256.0f));
    exit.cy = static_cast<i32>(std::floor(p.y / 208.0f));
    const i32 rx = map.CurrentRoomX + exit.cx, ry = map.CurrentRoomY + exit.cy;
    // Looks the room up only when the map has it; otherwise the exit keeps its default edge.
    const auto edgeOf = [&](i32 x, i32 y, i32 side) {
        if (map.HasRoom(x, y))
            exit.edge = map.FindColumn(x)->Find(y)->value.Edges[side];
    };
    // The edge belongs to the last room inside the area, one step back from the room reached. With
    // a right bound of 512, x = 520 gives cx = 2, and the edge is the right one of the room at
    // CurrentRoomX + 1. The horizontal test runs second, so at a corner its edge replaces the
    // vertical one.
    if (p.y > bottom)
    {
        exit.outside = true;
        edgeOf(rx, ry - 1, kEdgeBottom);
    }
    else if (p.y < top)
    {
        exit.outside = true;
        edgeOf(rx, ry + 1, kEdgeTop);
    }
    if (p.x > right)
    {
        exit.outside = true;
        edgeOf(rx - 1, ry, kEdgeRight);
    }
    else if (p.x < left)
    {
        exit.outside = true;
        edgeOf(rx + 1, ry, kEdgeLeft);
    }
    return exit;
}

// Whether a step that ends at p would start a room change into a room the
// map does not have.
bool LeadsToAMissingRoom(const RoomMap* map, const ZVector3& p)
{
    if (!map)
        return false;
    const Exit exit = ExitAt(*map, p);
    return exit.outside && (exit.cx != 0 || exit.cy != 0) &&
           !RoomChangeReachesRoom(*map, exit.edge, map->CurrentRoomX + exit.cx, map->CurrentRoomY + exit.cy);
}
} // namespace

void OverworldComponent::SetRoomChangeStart(RoomChangeStart start)
{
    roomChangeStart = start;
}

ZVector2 OverworldComponent::ChooseDirection(f32 x, f32 y)
{
    static const ZVector2 directions[4] = {ZVector2(0.0f, 1.0f), ZVector2(0.0f, -1.0f), ZVector2(1.0f, 0.0f),
                                           ZVector2(-1.0f, 0.0f)};
    ZVector2 chosen;
    f32 best = 0.0f;
    for (const ZVector2& d : directions)
    {
        const f32 dot = d.x * x + d.y * y;
        // Strictly greater, starting from 0, so a zero input chooses nothing and a tie keeps the
        // earlier direction: (1, 1) gives south.
        if (dot > best)
        {
            best = dot;
            chosen = d;
        }
    }
    return chosen;
}

f32 OverworldComponent::SnapToCell(f32 value)
{
    // Rounds to the nearest centre, halves upward: 30 gives 24, 32 gives 40 and -8 stays -8.
    return std::floor((value - 8.0f) / kCell + 0.5f) * kCell + 8.0f;
}

void OverworldComponent::Move(f32 dt, f32 x, f32 y)
{
    if (inputDelay > 0.0f)
        x = y = 0.0f;
    inputDelay -= dt;

    // A finished step is closed before the input is looked at, so a held direction can begin the
    // next step in the same call and the walk does not pause between cells.
    if (stepping && stepTime >= stepDuration)
        EndStep();

    // Asked for only after EndStep, whose touches may have destroyed the component.
    ZSpatialComponent* spatial = ComponentCast<ZSpatialComponent>(this);
    if (!stepping && x * x + y * y > 0.0f)
    {
        const ZVector2 d = ChooseDirection(x, y);
        facing = d;
        const ZVector3 p = spatial ? spatial->Current.Position : ZVector3();
        bool clear = true;
        ZCollisionComponent* collision = ComponentCast<ZCollisionComponent>(this);
        ZCollisionInstance* primitive = collision ? collision->GetCurrentPrimitive() : nullptr;
        if (primitive && spatial && ZCollisionWorld::GetInstance())
        {
            static ZArray<ZCollisionContact> contacts;
            contacts.SetNoShrink(true);
            contacts.Reset();
            clear = ZCollision::SweepInstance(primitive, p, p + ZVector3(d.x, d.y, 0.0f) * kProbe,
                                              ZCollisionWorld::GetInstance()->Instances, contacts, 0,
                                              collision->SweepMask & ~kProbeIgnoredBit);
        }
        // Played before the path is judged, so a blocked figure still turns. y grows downward, so
        // a negative y is north.
        if (ZAnimComponent* anim = ComponentCast<ZAnimComponent>(this))
        {
            static const ZHashedString north("North"), south("South"), west("West"), east("East");
            anim->StopAllSequences(true);
            if (d.y < -0.707f)
                anim->PlaySequence(north, false, -1.0f);
            else if (d.y > 0.707f)
                anim->PlaySequence(south, false, -1.0f);
            else if (d.x < -0.707f)
                anim->PlaySequence(west, false, -1.0f);
            else if (d.x > 0.707f)
                anim->PlaySequence(east, false, -1.0f);
        }
        // Snapping the target brings a figure that stands off the grid back onto it: from x = 27,
        // a step east aims at 43 and lands on 40.
        const ZVector2 target(SnapToCell(p.x + kCell * d.x), SnapToCell(p.y + kCell * d.y));
        // A step off the area toward a room the map lacks is blocked too.
        if (clear && spatial && !LeadsToAMissingRoom(GetCollisionRoomMap(), ZVector3(target.x, target.y, 0.0f)))
        {
            stepTime = 0.0f;
            stepping = 1;
            stepStart = ZVector2(p.x, p.y);
            stepTarget = target;
        }
    }

    if (stepping && spatial)
    {
        // A new step gets its first share of time in the call that began it. With dt 0.125 and a
        // duration of 0.25 the figure is halfway after the first call and on the target after the
        // second; the third call runs EndStep.
        stepTime += dt;
        f32 f = stepDuration > 0.0f ? stepTime / stepDuration : 1.0f;
        f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
        spatial->Current.Position = ZVector3(stepStart.x + (stepTarget.x - stepStart.x) * f,
                                             stepStart.y + (stepTarget.y - stepStart.y) * f, 0.0f);
    }
}

void OverworldComponent::EndStep()
{
    stepping = 0;
    // Arrival switches the collision on, which delivers the touches of the cell reached; the exit
    // is worked out only after that.
    if (ZCollisionComponent* collision = ComponentCast<ZCollisionComponent>(this))
        collision->SetEnabled(true);
    // Touch events may have destroyed what is asked below.
    ZSpatialComponent* spatial = ComponentCast<ZSpatialComponent>(this);
    const RoomMap* map = GetCollisionRoomMap();
    if (!spatial || !map)
        return;
    ZVector3 p = spatial->Current.Position;
    const ZVector3 v = spatial->Current.Velocity;
    const Exit exit = ExitAt(*map, p);
    const i32 cx = exit.cx, cy = exit.cy;
    const i32 rx = map->CurrentRoomX, ry = map->CurrentRoomY;
    if (!exit.outside || (cx == 0 && cy == 0))
        return;
    // Brings the position into the frame of the room being entered: x = 264 becomes 8, and x = -8
    // becomes 248.
    if (p.x < 0.0f || p.x > 256.0f)
        p.x -= 256.0f * std::floor(p.x / 256.0f);
    if (p.y < 0.0f || p.y > 208.0f)
        p.y -= 208.0f * std::floor(p.y / 208.0f);
    PlayerBase* player = DynamicCast<PlayerBase>(GetOwner());
    if (player && roomChangeStart)
        roomChangeStart(player, p, v, exit.edge, 1, rx + cx, ry + cy, cx, cy);
}
