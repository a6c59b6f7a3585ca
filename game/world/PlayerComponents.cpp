/*
 * Moves the view after its owner, registers start points, runs ladder climbing and finds and
 * enters doors, as components that reach their neighbours through the owning entity. The camera
 * code keeps a per-axis slack that UpdateCamera measures or narrows and UpdateCatchUp then
 * shrinks, until the view is back inside its normal window. Climbing has no flag of its own: the
 * state is whether the climb sequence plays, and ladder tests read room tiles under the collision
 * box. Doors use one component type on both sides, the visitor holding the current door and the
 * door firing the event.
 */
#include "game/world/PlayerComponents.h"

#include <cmath>
#include <cstdint>

#include "components/ZAnimComponent.h"
#include "components/ZFacingComponent.h"
#include "components/ZFrobComponent.h"
#include "core/EZNode.h"
#include "core/ZWorldUp.h"
#include "entity/ZCameraComponent.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityHost.h"
#include "entity/ZScriptLogic.h"
#include "game/world/RoomMap.h"
#include "game/world/WorldRegistration.h"
#include "game/world/WorldServices.h"
#include "input/ZControlMap.h"
#include "physics/TileTypes.h"
#include "physics/ZCollision.h"
#include "physics/ZCollisionComponent.h"
#include "physics/ZCollisionWorld.h"
#include "physics/ZPhysicsComponent.h"
#include "physics/ZSpatialComponent.h"
#include "render/ZCamera.h"
#include "render/ZFont.h"

namespace
{
f32 Clamp(f32 v, f32 lo, f32 hi)
{
    // Lower bound first, upper bound last: a range turned inside out
    // answers its upper bound.
    if (v < lo)
        v = lo;
    if (v > hi)
        v = hi;
    return v;
}

i32 TileOf(f32 v)
{
    return static_cast<i32>(std::floor(v / 8.0f));
}

ZCamera* ViewOf(ZEntity* entity)
{
    ZCameraComponent* camera = entity ? entity->GetComponent<ZCameraComponent>() : nullptr;
    return camera ? camera->GetCamera() : nullptr;
}

// Starting, stopping and testing a climb must use this same name, because the playing sequence is
// the only record that a climb is on.
const ZHashedString& ClimbName()
{
    static const ZHashedString name("Climb");
    return name;
}

// The climber's box at its position, with the bounds flags; false without
// a spatial component or a primitive.
bool ClimberBox(ZEntity* entity, u32 flags, ZCollisionBounds& box, ZVector3& position)
{
    if (!entity)
        return false;
    ZSpatialComponent* spatial = entity->GetComponent<ZSpatialComponent>();
    ZCollisionComponent* collision = entity->GetComponent<ZCollisionComponent>();
    ZCollisionInstance* primitive = collision ? collision->GetCurrentPrimitive() : nullptr;
    if (!spatial || !primitive)
        return false;
    position = spatial->Current.Position;
    // Start and end of the sweep are the same point, so the result is the box at rest. Both
    // outputs stay untouched when an earlier check fails.
    primitive->GetSweptBounds(box, position, position, flags);
    return true;
}

// GetLadderAnchor and IsAtLadderTop measure with these flags, while LadderInBox passes 0, so the
// two groups may see different tile columns for the same position.
const u32 kBoxFacedWithMargin = ZCollisionInstance::kBoundsMargin | ZCollisionInstance::kBoundsOffset;
} // namespace

// ---- Cam2DComponent ---------------------------------------------------------

void Cam2DComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    static const ZHashedString extent("Extent");
    static const ZHashedString vector("Vector");
    // These are half sizes: an x of 16 lets the view lag up to 16 units to either side, a window
    // 32 wide.
    Extent = ZDefinedComponent::ReadVector(definition.FindChild(0, extent).FindChild(0, vector));
}

// Returns the new view position without applying it, but does update the slack and the two
// catch-up flags. outsideWindow is written only when follow is true.
ZVector3 Cam2DComponent::UpdateCamera(bool follow, bool& outsideWindow)
{
    ZEntity* owner = GetOwner();
    ZCamera* view = ViewOf(owner);
    ZSpatialComponent* spatial = owner ? owner->GetComponent<ZSpatialComponent>() : nullptr;
    if (!view || !spatial)
        return ZVector3();
    const ZVector3 cam = view->GetPosition();
    const ZVector3 target = spatial->Drawn.Position;
    const ZVector3 previous = spatial->LastDrawn.Position;
    f32 wx = Extent.x;
    f32 wy = Extent.y;
    if (follow)
    {
        // The minimum means slack can shrink but not grow while following: with 40 stored and a
        // real distance of 30 it becomes 30, and a later distance of 35 leaves it there. Distance
        // is taken to the last drawn position, as the view has not moved yet this update.
        SlackX = std::fmin(SlackX, std::fabs(cam.x - previous.x));
        SlackY = std::fmin(SlackY, std::fabs(cam.y - previous.y));
        const bool outside = SlackX > Extent.x || SlackY > Extent.y;
        outsideWindow = outside;
        // The window is as wide as the remaining slack but no narrower than Extent, so the view
        // glides in as slack falls instead of jumping to the normal edge.
        wx = std::fmax(Extent.x, SlackX);
        wy = std::fmax(Extent.y, SlackY);
        if (outside)
        {
            // Trailing means the view lies behind the owner's facing, for example to the right of
            // an owner facing left. Without a facing component the former value stays.
            ZFacingComponent* facing = owner->GetComponent<ZFacingComponent>();
            if (facing && facing->facing == ZFacingComponent::kLeft)
                Trailing = cam.x > previous.x;
            else if (facing && facing->facing == ZFacingComponent::kRight)
                Trailing = cam.x < previous.x;
            CatchingUp = true;
        }
    }
    else
    {
        // Outside follow mode the distance is measured afresh, so a follow that begins next update
        // starts from the current gap.
        SlackX = std::fabs(cam.x - previous.x);
        SlackY = std::fabs(cam.y - previous.y);
        Trailing = false;
        CatchingUp = false;
    }
    // Moves the view only as far as the window demands: view at 0, target at 50 and wx of 16 give
    // the range 34 to 66, so x becomes 34.
    f32 x = Clamp(cam.x, target.x - wx, target.x + wx);
    f32 y = Clamp(cam.y, target.y - wy, target.y + wy);
    if (const RoomMap* map = GetCollisionRoomMap())
    {
        // Room limits come after the window and therefore win. In an area narrower than the screen
        // the range is inside out, and Clamp settles on the upper limit.
        x = Clamp(x, map->AreaBounds[2] + kHalfScreenWidth, map->AreaBounds[3] - kHalfScreenWidth);
        y = Clamp(y, map->AreaBounds[0] + kHalfScreenHeight, map->AreaBounds[1] - kHalfScreenHeight);
    }
    return ZVector3(x, y, cam.z);
}

void Cam2DComponent::Update(f32 dt)
{
    ZEntity* owner = GetOwner();
    ZCamera* view = ViewOf(owner);
    if (!view || !owner->GetComponent<ZSpatialComponent>())
        return;
    // FollowRequest goes in by value and comes back by reference, so follow mode ends itself once
    // both slacks fit within Extent. The catch-up below then no longer runs.
    const ZVector3 position = UpdateCamera(FollowRequest, FollowRequest);
    view->SetPosition(position);
    if (FollowRequest)
        UpdateCatchUp(dt);
}

void Cam2DComponent::SnapToTarget()
{
    ZEntity* owner = GetOwner();
    ZCamera* view = ViewOf(owner);
    ZSpatialComponent* spatial = owner ? owner->GetComponent<ZSpatialComponent>() : nullptr;
    if (view && spatial)
    {
        const ZVector3& target = spatial->Drawn.Position;
        // The view must be placed on the target first, because UpdateCamera reads x and y back
        // from it and passes z through unchanged. The second call then only has the room limits
        // left to apply.
        view->SetPosition(ZVector3(target.x, target.y, -17.0f));
        bool unused = false;
        view->SetPosition(UpdateCamera(false, unused));
    }
    Trailing = false;
    CatchingUp = false;
}

// Computes where the view belongs in the room being left. The offset is subtracted to bring the
// owner's position into that room's coordinates, and slack is measured there too.
ZVector3 Cam2DComponent::ClampToRoom(const ZVector3& offset, bool keepX, bool keepY)
{
    ZEntity* owner = GetOwner();
    ZSpatialComponent* spatial = owner ? owner->GetComponent<ZSpatialComponent>() : nullptr;
    if (!spatial)
        return ZVector3();
    ZCamera* leaving = GameHooks().previousView ? GameHooks().previousView() : nullptr;
    const ZVector3 cam = leaving ? leaving->GetPosition() : ZVector3();
    const ZVector3& target = spatial->Drawn.Position;
    const ZVector3& previous = spatial->LastDrawn.Position;
    SlackX = std::fabs(cam.x - (previous.x - offset.x));
    SlackY = std::fabs(cam.y - (previous.y - offset.y));
    Trailing = false;
    CatchingUp = false;
    f32 x = cam.x;
    f32 y = cam.y;
    // A kept axis skips the follow window and retains the leaving view's coordinate, but the room
    // limits below still apply to it.
    if (!keepX)
        x = Clamp(x, (target.x - offset.x) - Extent.x, (target.x - offset.x) + Extent.x);
    if (!keepY)
        y = Clamp(y, (target.y - offset.y) - Extent.y, (target.y - offset.y) + Extent.y);
    if (const RoomMap* map = GetCollisionRoomMap())
    {
        x = Clamp(x, map->PreviousBounds[2] + kHalfScreenWidth, map->PreviousBounds[3] - kHalfScreenWidth);
        y = Clamp(y, map->PreviousBounds[0] + kHalfScreenHeight, map->PreviousBounds[1] - kHalfScreenHeight);
    }
    return ZVector3(x, y, cam.z);
}

void Cam2DComponent::UpdateCatchUp(f32 dt)
{
    // Speed equals the slack itself with a minimum, so large gaps close fast and small ones still
    // reach zero. Where slack exceeds the minimum, 40 at a dt of 0.1 becomes 36.
    const f32 kx = std::fmax(SlackX, kMinCatchUpSpeed);
    const f32 ky = std::fmax(SlackY, kMinCatchUpSpeed);
    // Sideways slack shrinks only while the view trails the facing direction, whereas vertical
    // slack shrinks whenever catching up is on.
    if (Trailing)
        SlackX = std::fmax(0.0f, SlackX - kx * dt);
    if (CatchingUp)
        SlackY = std::fmax(0.0f, SlackY - ky * dt);
}

// ---- DebugStartComponent ------------------------------------------------------

DebugStartComponent::DebugStartComponent()
{
    // The handle is kept so the destructor can take the same entry off the list. Both ends accept
    // a missing hook or a null list.
    listed = ZHandle::FromObject(this);
    if (GameHooks().startPoints)
        if (ZArray<ZHandle>* list = GameHooks().startPoints())
            list->Add(listed);
}

DebugStartComponent::~DebugStartComponent()
{
    if (GameHooks().startPoints)
        if (ZArray<ZHandle>* list = GameHooks().startPoints())
            list->RemoveObject(listed);
}

void DebugStartComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    static const ZHashedString priority("Priority");
    // Without a Priority entry the field keeps the value it already had.
    if (const ZString* text = definition.FindValue(priority))
        Priority = text->ToInt();
}

// ---- ClimbComponent -----------------------------------------------------------

bool ClimbComponent::IsLadderTile(i32 tx, i32 ty)
{
    const RoomMap* map = GetCollisionRoomMap();
    if (!map)
        return false;
    return map->GetCollisionType(map->CurrentRoomX, map->CurrentRoomY, tx, ty) == PM_OTT_Ladder;
}

bool ClimbComponent::LadderInBox(ZEntity* entity, bool extendDown, bool bottomRowOnly)
{
    ZCollisionBounds box;
    ZVector3 position;
    if (!ClimberBox(entity, 0, box, position))
        return false;
    const i32 c0 = TileOf(box.Min.x);
    const i32 c1 = TileOf(box.Max.x);
    i32 r0 = TileOf(box.Min.y);
    i32 r1 = TileOf(box.Max.y);
    // Rows grow downward, so this adds the row under the feet. It must precede the bottom-row
    // choice: a box from y 10 to 30 covers rows 1 to 3, and with both options only row 4 is
    // tested.
    if (extendDown)
        ++r1;
    if (bottomRowOnly)
        r0 = r1;
    for (i32 c = c0; c <= c1; ++c)
        for (i32 r = r0; r <= r1; ++r)
            if (IsLadderTile(c, r))
                return true;
    return false;
}

bool ClimbComponent::TryStartClimb(ZEntity* entity, bool fromAbove)
{
    // From above, only the row beneath the box counts, so a ladder beside the body does not start
    // a descent. A null entity already fails here, which is why it is used unchecked below.
    if (!LadderInBox(entity, fromAbove, fromAbove))
        return false;
    if (ZAnimComponent* anim = entity->GetComponent<ZAnimComponent>())
        anim->PlaySequence(ClimbName(), false, -1.0f);
    return true;
}

void ClimbComponent::StopClimb(ZEntity* entity)
{
    if (ZAnimComponent* anim = entity ? entity->GetComponent<ZAnimComponent>() : nullptr)
        anim->StopSequence(ClimbName(), true);
}

bool ClimbComponent::IsClimbing(ZEntity* entity)
{
    ZAnimComponent* anim = entity ? entity->GetComponent<ZAnimComponent>() : nullptr;
    return anim && anim->IsSequencePlaying(ClimbName());
}

// Finds the x to climb along and leaves y and z as they are. Without a usable box it returns the
// position as ClimberBox left it.
ZVector3 ClimbComponent::GetLadderAnchor(ZEntity* entity)
{
    ZCollisionBounds box;
    ZVector3 position;
    if (!ClimberBox(entity, kBoxFacedWithMargin, box, position))
        return position;
    const i32 c0 = TileOf(box.Min.x);
    const i32 c1 = TileOf(box.Max.x);
    const i32 r0 = TileOf(box.Min.y);
    const i32 r1 = TileOf(box.Max.y) + 1;
    i32 left = 0;
    i32 right = 0;
    // Only the two outermost columns are counted, including one row below the box, to tell which
    // side the ladder is on.
    for (i32 r = r0; r <= r1; ++r)
    {
        left += IsLadderTile(c0, r) ? 1 : 0;
        right += IsLadderTile(c1, r) ? 1 : 0;
    }
    ZVector3 anchor = position;
    // With columns 4 and 5, a ladder on the left only gives x 32, the left edge of column 4, and
    // one on the right only gives 48, the right edge of column 5. If both or neither match, x
    // rounds to the nearest tile border, so 37 becomes 40.
    if (left > 0 && right == 0)
        anchor.x = 8.0f * static_cast<f32>(c1) - 8.0f;
    else if (left == 0 && right > 0)
        anchor.x = 8.0f * static_cast<f32>(c0) + 16.0f;
    else
        anchor.x = std::floor((position.x + 4.0f) / 8.0f) * 8.0f;
    return anchor;
}

void ClimbComponent::UpdateClimb(ZEntity* entity, f32 dt)
{
    if (!IsClimbing(entity))
        return;
    ZSpatialComponent* spatial = entity->GetComponent<ZSpatialComponent>();
    if (!spatial)
        return;
    const ZVector3 up = WorldUp;
    const ZVector3 anchor = GetLadderAnchor(entity);
    ZVector3 offset(anchor.x - spatial->Current.Position.x, anchor.y - spatial->Current.Position.y,
                    anchor.z - spatial->Current.Position.z);
    // Takes out the part of the offset along the up axis, so the pull towards the ladder cannot
    // speed up or slow down the climb itself.
    const f32 along = offset.x * up.x + offset.y * up.y + offset.z * up.z;
    offset = ZVector3(offset.x - along * up.x, offset.y - along * up.y, offset.z - along * up.z);

    const ZVector3& velocity = spatial->Current.Velocity;
    // Negative y is upward. Moving up, the climb ends once the box itself has left the ladder; at
    // rest or moving down, a ladder tile just below still holds it.
    if (!LadderInBox(entity, !(velocity.y < 0.0f), false))
    {
        ZPhysicsComponent* physics = entity->GetComponent<ZPhysicsComponent>();
        if (physics && physics->Definition.HasAirFriction && std::fabs(physics->Definition.AirFriction) <= 0.001f)
            physics->ClearInertia();
        StopClimb(entity);
        return;
    }
    const f32 speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    // Leaves a resting climber where it is and keeps the division below from dividing by zero.
    if (speed <= 0.0f)
        return;
    const f32 projection = (velocity.x * up.x + velocity.y * up.y + velocity.z * up.z) / speed;
    // Squaring treats up and down alike. The limit allows about 33 degrees off the axis: with a
    // vertical unit up, velocity (2, -4) gives 0.8 and is pulled in, while (3, -4) gives 0.64 and
    // is not.
    if (projection * projection <= 0.707107f)
        return;
    // Covers a sixth of the offset at a dt of 1/60 and all of it from 0.1 upward. The cap stops a
    // long frame from overshooting the ladder.
    const f32 fraction = std::fmin(1.0f, std::fmax(0.0f, 10.0f * dt));
    spatial->Current.Position.x += offset.x * fraction;
    spatial->Current.Position.y += offset.y * fraction;
    spatial->Current.Position.z += offset.z * fraction;
}

bool ClimbComponent::IsAtLadderTop(ZEntity* entity)
{
    if (!IsClimbing(entity))
        return false;
    ZCollisionBounds box;
    ZVector3 position;
    if (!ClimberBox(entity, kBoxFacedWithMargin, box, position))
        return false;
    const i32 c0 = TileOf(box.Min.x);
    const i32 c1 = TileOf(box.Max.x);
    const i32 r0 = TileOf(box.Min.y);
    const i32 r1 = TileOf(box.Max.y);
    bool upper = false;
    bool lower = false;
    // For box rows 2 to 5 this looks at rows 2 and 3, and the next loop at 2 to 6, so the top is
    // reached when ladder remains only in rows 4 to 6. A box of fewer than three rows has no upper
    // part to test.
    for (i32 c = c0; c <= c1 && !upper; ++c)
        for (i32 r = r0; r <= r1 - 2 && !upper; ++r)
            upper = IsLadderTile(c, r);
    for (i32 c = c0; c <= c1 && !lower; ++c)
        for (i32 r = r0; r <= r1 + 1 && !lower; ++r)
            lower = IsLadderTile(c, r);
    return lower && !upper;
}

// ---- DoorComponent ------------------------------------------------------------

ZHandle DoorComponent::SearchDoor()
{
    ZEntity* owner = GetOwner();
    if (!owner)
        return ZHandle();
    ZCollisionComponent* collision = owner->GetComponent<ZCollisionComponent>();
    ZSpatialComponent* spatial = owner->GetComponent<ZSpatialComponent>();
    if (!collision || !spatial || !owner->GetComponent<ZFacingComponent>())
        return ZHandle();
    ZCollisionInstance* primitive =
        DoorPrimitive.IsNull() ? collision->GetCurrentPrimitive() : collision->FindPrimitive(DoorPrimitive);
    ZCollisionWorld* world = ZCollisionWorld::GetInstance();
    if (!primitive || !world)
        return ZHandle();
    // The list is static and shared between searches, so it has to be emptied before each query.
    // Only the first contact is judged: if that is no door, the search yields a null handle.
    static ZArray<ZCollisionContact> contacts;
    contacts.Reset();
    if (!ZCollision::QueryOverlaps(primitive, spatial->Current.Position, world->Instances, contacts, 0, DoorFilter))
        return ZHandle();
    ZEntity* door = ComponentCast<ZEntity>(ResolveHandle(contacts[0].Other));
    if (!door || !door->GetComponent<DoorComponent>())
        return ZHandle();
    return ZHandle::FromObject(door);
}

bool DoorComponent::EnterCurrentDoor()
{
    ZEntity* door = ComponentCast<ZEntity>(ResolveHandle(CurrentDoor));
    if (!door)
        return false;
    // The event fires on the door's own component, with this component's owner as the frobber.
    if (DoorComponent* component = door->GetComponent<DoorComponent>())
        component->OnFrobbed(ZHandle::FromObject(GetOwner()));
    // Resolved again because handling the event may have removed the door or changed CurrentDoor;
    // true means a door is still there.
    return ResolveHandle(CurrentDoor) != nullptr;
}

void DoorComponent::OnFrobbed(ZHandle frobber)
{
    static const ZHashedString onFrobbed("OnFrobbed");
    FireEvent(onFrobbed, ZHandle::FromObject(this), frobber);
}

bool DoorComponent::GetPromptCentre(f32& x, f32& y)
{
    ZEntity* door = ComponentCast<ZEntity>(ResolveHandle(CurrentDoor));
    ZSpatialComponent* spatial = door ? door->GetComponent<ZSpatialComponent>() : nullptr;
    ZCamera* view = ViewOf(GetOwner());
    if (!spatial || !view)
        return false;
    const ZVector3& at = spatial->Drawn.Position;
    const ZVector3& cam = view->GetPosition();
    // Rounds to a whole pixel and then adds half of one, so the prompt does not jitter with
    // fractions: a difference of 10.3 gives 138.5. A door exactly at the view position lands at x
    // 128.5 and y 80.5, the 24 lifting the text above it.
    x = std::floor(at.x - cam.x + 128.0f + 0.5f) + 0.5f;
    y = std::floor(at.y - cam.y + 104.0f - 24.0f + 0.5f) + 0.5f;
    return true;
}

void DoorComponent::DrawEnterPrompt()
{
    f32 x = 0.0f;
    f32 y = 0.0f;
    ZFont* font = ZEntityHost::Get()->GetDialogFont();
    if (!font || !GetPromptCentre(x, y))
        return;
    static const ZHashedString group("Gameplay");
    static const ZHashedString enter("Enter");
    EnterPrompt.group = group;
    EnterPrompt.control = enter;
    const ZString& text = ZControlMap::GetInstance()->GetBindingText(EnterPrompt, nullptr);
    // An action with no binding text draws no prompt.
    if (text.IsEmpty())
        return;
    ZFrobComponent::QueuePromptText(font, text, x, y);
}
