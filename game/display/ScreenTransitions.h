// The game's three screen transitions of room changes, run by the cinematic
// manager on the fixed step:
//
// - DoorTransition (0.6 s): the wipe closes, the map and room change once
//   behind it at progress 0.3, the wipe opens. Until the game has a wipe
//   drawable the clock and the change run alone.
// - InstantTransition: no duration; the change happens when it ends, which
//   the manager does at its push.
// - RoomTransition: the previous area's view and the new area's view pan
//   across the room step (2 ms a pixel of travel) while the player slides
//   8 pixels in; a cut (mode 0) has no duration.
//
// Each one hides the previous world meshes and creates the entities a
// named-only room load left when it ends. Main thread only.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZMath.h"
#include "core/ZTypes.h"
#include "ui/ZTransition.h"

// The wipe the door transition draws, when the game has one: shown, hidden
// and moved by the second component of its offset.
struct DoorWipeHooks
{
    void (*setVisible)(bool visible) = nullptr;
    void (*setOffsetY)(f32 y) = nullptr;
};
DoorWipeHooks& GetDoorWipeHooks();

class DoorTransition : public ZTransition
{
public:
    static constexpr f32 kDuration = 0.6f;
    static constexpr f32 kMidpoint = 0.3f;

    DoorTransition(ZHashedString mapName, i32 roomX, i32 roomY, ZHashedString startPoint, bool flag);

    void Begin() override;
    bool Update(f32 time, f32 dt) override;
    void End() override;
    // Changes rooms once, when t first reaches 0.3; then places the wipe.
    void DoorStep(f32 t);

    ZHashedString MapName;
    i32 RoomX = 0;
    i32 RoomY = 0;
    ZHashedString StartPoint;
    bool Flag = false;
    f32 LastProgress = -1.0f;
    f32 WipeY = 100.0f;
    // How many times the rooms changed (once for a whole run).
    u32 Changes = 0;
};

class InstantTransition : public ZTransition
{
public:
    InstantTransition(ZHashedString mapName, i32 roomX, i32 roomY, ZHashedString startPoint, bool horizontal);

    void Begin() override;
    void End() override;

    ZHashedString MapName;
    i32 RoomX = 0;
    i32 RoomY = 0;
    ZHashedString StartPoint;
    bool Horizontal = false;
};

class RoomTransition : public ZTransition
{
public:
    // mode 0 cuts, 1 pans; shift is the views' re-basing of the room change.
    RoomTransition(i32 mode, const ZVector3& shift, bool horizontal, i32 stepX, i32 stepY);

    bool Update(f32 time, f32 dt) override;
    void End() override;
    void PanStep(f32 t);

    i32 Mode = 0;
    bool Horizontal = false;
    ZVector3 P0, P1, P2;
    ZVector3 Q0, Q1, Q2, Q3;
    f32 T1 = 0.0f;
    f32 T2 = 0.0f;
    ZVector3 PlayerStart;
    ZVector3 PlayerEnd;
};

// The makers the world's room changes call.
ZTransition* MakeDoorTransition(ZHashedString map, i32 roomX, i32 roomY, ZHashedString entry, bool flag);
ZTransition* MakeInstantTransition(ZHashedString map, i32 roomX, i32 roomY, ZHashedString entry, bool horizontal);
ZTransition* MakeRoomTransition(i32 mode, const ZVector3& shift, bool horizontal, i32 stepX, i32 stepY);
