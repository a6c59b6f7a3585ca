// The side-view player's own components: the 2-D camera that follows it
// inside a window and the current area, the crouch flag, start points,
// ladders and doors.
//
// None of them saves state. The climb and door operations work on the
// entity that owns the component and look its other components up each
// time; an entity missing one simply has no ladder, no door, no prompt.
// Main thread only.
#pragma once

#include "core/ZArray.h"
#include "core/ZHandle.h"
#include "core/ZMath.h"
#include "core/ZTypes.h"
#include "entity/ZComponentDefaults.h"
#include "entity/ZSerialComponent.h"
#include "input/ZBindingPrompt.h"

class RoomMap;
class ZCamera;
class ZEntity;

class Cam2DComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(Cam2DComponent, ZSerialComponent)

public:
    Z_STATELESS_COMPONENT("Cam2D")

    // Events, then "Extent"/"Vector" (zero when absent).
    void Define(const EZNode& definition, bool fromSavedState) override;

    // The view position of this frame (the view itself is left alone):
    // inside the follow window around the target, then inside the area.
    // With follow set the window is the shrinking slack and caughtUp
    // receives whether the view is still outside it. (0, 0, 0) without a
    // camera or spatial component.
    ZVector3 UpdateCamera(bool follow, bool& outsideWindow);
    // Per frame: places the view, and runs the catch-up while it is behind.
    void Update(f32 dt);
    // Puts the view on the target (depth -17), then inside the area.
    void SnapToTarget();
    // The leaving view's position for the first frame of a room change:
    // the second camera view kept near the target moved back by offset,
    // inside the previous area.
    ZVector3 ClampToRoom(const ZVector3& offset, bool keepX, bool keepY);
    // Shrinks the slack by at least 48 pixels a second.
    void UpdateCatchUp(f32 dt);

    static constexpr f32 kHalfScreenWidth = 128.0f;
    static constexpr f32 kHalfScreenHeight = 104.0f;
    static constexpr f32 kMinCatchUpSpeed = 48.0f;

    bool FollowRequest = false;
    ZVector3 Extent;
    bool Trailing = false;
    bool CatchingUp = true;
    f32 SlackX = 0.0f;
    f32 SlackY = 0.0f;
};

class CrouchComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(CrouchComponent, ZSerialComponent)

public:
    Z_STATELESS_COMPONENT("Crouch")

    bool Crouching = false;
};

// A start point of the player: listed in the game's start-point list from
// construction to destruction.
class DebugStartComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(DebugStartComponent, ZSerialComponent)

public:
    DebugStartComponent();
    ~DebugStartComponent() override;
    Z_STATELESS_COMPONENT("DebugStart")

    // Events, then "Priority" when present.
    void Define(const EZNode& definition, bool fromSavedState) override;

    i32 Priority = 0;

private:
    // The handle this component was listed under.
    ZHandle listed;
};

// Ladders: the tiles of type "PM_OTT_Ladder" of the room map. The climbing
// state is the animation sequence "Climb".
class ClimbComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ClimbComponent, ZSerialComponent)

public:
    Z_STATELESS_COMPONENT("Climb")

    static bool LadderInBox(ZEntity* entity, bool extendDown, bool bottomRowOnly);
    static bool TryStartClimb(ZEntity* entity, bool fromAbove);
    static void StopClimb(ZEntity* entity);
    static bool IsClimbing(ZEntity* entity);
    static bool IsAtLadderTop(ZEntity* entity);
    static ZVector3 GetLadderAnchor(ZEntity* entity);
    static void UpdateClimb(ZEntity* entity, f32 dt);
    // Whether the tile at (tx, ty) of the current room (reaching into the
    // neighbours) is a ladder; false without a room map.
    static bool IsLadderTile(i32 tx, i32 ty);
};

class DoorComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(DoorComponent, ZSerialComponent)

public:
    Z_STATELESS_COMPONENT("Door")

    static constexpr u32 kDefaultFilter = ~((1u << 1) | (1u << 4) | (1u << 11));

    // The door entity the searching primitive overlaps first, or 0: the
    // primitive named DoorPrimitive, else (no name) the owner's current
    // one, its body, so a door is found wherever the body overlaps it.
    ZHandle SearchDoor();
    ZHandle GetCurrentDoor() const { return CurrentDoor; }
    // Fires the current door's "OnFrobbed" for the owner; true when the door
    // still resolves afterwards.
    bool EnterCurrentDoor();
    // On a door: fires "OnFrobbed" with this component as context.
    void OnFrobbed(ZHandle frobber);
    // Queues the "Enter" prompt above the current door for this frame.
    void DrawEnterPrompt();
    // Where the prompt is centred on the room view before the text's half
    // size and the status bar's 32 pixels; false when nothing is drawn.
    bool GetPromptCentre(f32& x, f32& y);

    ZHashedString DoorPrimitive;
    u32 DoorFilter = kDefaultFilter;
    ZHandle CurrentDoor;
    ZBindingPrompt EnterPrompt;
};
