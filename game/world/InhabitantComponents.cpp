/*
 * Behaviour for the things that live in a room: shooters, flyers, prizes, pop blocks, hidden
 * entities and lettering. The components look up their siblings on the owner when they need them
 * and skip the work when one is missing. AimComponent writes angles into the streams of the
 * BulletComponent beside it, which turns them into velocities when it fires. Bounding and sine
 * flight read the current area from the collision room map, whose bounds are ordered top, bottom,
 * left, right. Aiming and prizes share BoxBounds, which ignores a box that is switched off.
 */
#include "game/world/InhabitantComponents.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "components/ZAnimComponent.h"
#include "components/ZFacingComponent.h"
#include "components/ZHealthComponent.h"
#include "components/ZRenderableComponent.h"
#include "core/ZLog.h"
#include "core/ZRandom.h"
#include "core/ZTempString.h"
#include "entity/ZCameraComponent.h"
#include "entity/ZComponentFactory.h"
#include "entity/ZDataComponent.h"
#include "entity/ZDeleteComponent.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityCreation.h"
#include "entity/ZEntityHost.h"
#include "entity/ZGUIDComponent.h"
#include "entity/ZScriptLogic.h"
#include "game/world/RoomMap.h"
#include "game/world/WorldRegistration.h"
#include "game/world/WorldServices.h"
#include "physics/ZCollisionComponent.h"
#include "physics/ZCollisionInstance.h"
#include "physics/ZCollisionTypes.h"
#include "physics/ZSpatialComponent.h"
#include "render/ZCamera.h"
#include "render/ZFont.h"

// Reuses the component when the entity already has one, so repeated calls add nothing; only a null
// entity gives null.
ZSpatialComponent* AddSpatialComponent(ZEntity* entity)
{
    return entity ? GetOrAddComponent<ZSpatialComponent>(entity) : nullptr;
}

ZDataComponent* AddDataComponent(ZEntity* entity)
{
    return entity ? GetOrAddComponent<ZDataComponent>(entity) : nullptr;
}

namespace
{
// A missing key and any text but "true", in either letter case, read as false; "1" and "yes" are
// false.
bool ReadBool(const EZNode& node, const char* key)
{
    const ZString* text = node.FindValue(ZHashedString(key));
    return text && text->EqualsNoCase("true");
}

// The entity's current collision box when it is switched on, with the
// bounds it covers at the entity's position.
ZCollisionInstance* BoxBounds(ZEntity* entity, ZCollisionBounds& bounds)
{
    ZSpatialComponent* spatial = entity ? entity->GetComponent<ZSpatialComponent>() : nullptr;
    ZCollisionComponent* collision = entity ? entity->GetComponent<ZCollisionComponent>() : nullptr;
    ZCollisionInstance* primitive = collision ? collision->GetCurrentPrimitive() : nullptr;
    if (!spatial || !primitive || !primitive->IsEnabled())
        return nullptr;
    const ZVector3 at = spatial->Current.Position;
    // Start and end are the same point, so the swept bounds are those of the box at rest.
    primitive->GetSweptBounds(bounds, at, at, ZCollisionInterface::kBoundsOffset);
    return primitive;
}

// Resolved again on each call, so no caller keeps a pointer to a player that may since have gone.
ZEntity* CurrentPlayer()
{
    ZEntityHost* host = ZEntityHost::Get();
    return DynamicCast<ZEntity>(ZHandleTable::GetInstance()->Resolve(host ? host->GetPlayerHandle() : ZHandle()));
}
} // namespace

// ---------------------------------------------------------------- bullets

BulletComponent::BulletComponent() : ZTickable(kPhaseFixed | kPhaseLate)
{
}

void BulletComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Bullet");
    out = name;
}

void BulletComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    static const ZHashedString streamName("Stream");
    static const ZHashedString rateKey("Rate"), phaseKey("Phase"), speedKey("Speed"), angleKey("Angle"),
        gravityKey("Gravity"), bouncesKey("Bounces");
    for (const EZNode& child : definition.GetChildren())
    {
        if (child.GetName() != streamName)
            continue;
        // Keys left out keep the defaults of Stream.
        Stream stream;
        if (const ZString* v = child.FindValue(rateKey))
            stream.rate = v->ToFloat();
        if (const ZString* v = child.FindValue(phaseKey))
            stream.phase = v->ToFloat();
        if (const ZString* v = child.FindValue(speedKey))
            stream.speed = v->ToFloat();
        if (const ZString* v = child.FindValue(angleKey))
            stream.angle = v->ToFloat();
        if (const ZString* v = child.FindValue(gravityKey))
            stream.gravity = v->ToFloat();
        if (const ZString* v = child.FindValue(bouncesKey))
            stream.bounces = v->ToInt();
        // A stream that cannot wait between its shots would fire forever.
        if (!(stream.rate > 0.0f) || !std::isfinite(stream.rate) || !std::isfinite(stream.phase))
        {
            ZLog::LogLine("Bullet stream refused: \"Rate\" must be a positive number and \"Phase\" a finite one");
            // A refused stream takes no index. If the second of three is refused, the third
            // becomes index 1, and that is the number AimComponent's "Streams" must use.
            continue;
        }
        // The phase is the delay before the first shot: phase 0.5 with rate 2 fires at 0.5, 2.5
        // and 4.5 seconds. A phase of zero or below fires on the first step.
        stream.countdown = stream.phase;
        streams.Add(stream);
    }
}

void BulletComponent::Tick(f32 dt, u8 phase)
{
    // The component is registered for the late phase as well; without this test the countdowns
    // would also run there.
    if (phase != kPhaseFixed)
        return;
    ZEntity* owner = GetOwner();
    ZSpatialComponent* spatial = owner ? owner->GetComponent<ZSpatialComponent>() : nullptr;
    if (!spatial)
        return;
    for (u32 i = 0; i < streams.Count(); ++i)
    {
        streams[i].countdown -= dt;
        // Catches up when a step is longer than the rate. With countdown 0.25, rate 0.25 and a
        // step of 0.75, the countdown falls to -0.5 and shots raise it to -0.25, 0 and 0.25: three
        // shots, if the cap allows them. Shots beyond the cap stay owed, since the countdown is
        // still at or below zero on the next step.
        for (i32 shots = 0; !(streams[i].countdown > 0.0f) && shots < kMaxShotsPerStep; ++shots)
        {
            const f32 before = streams[i].countdown;
            streams[i].countdown += streams[i].rate;
            // A copy, so Fire does not hold a reference into the array while it creates an entity.
            const Stream stream = streams[i];
            Fire(stream, *spatial);
            // A rate too small to raise the countdown would never end the loop.
            if (!(streams[i].countdown > before))
                break;
        }
    }
}

void BulletComponent::Fire(const Stream& stream, const ZSpatialComponent& emitter)
{
    static const ZHashedString bulletName("Bullet.zdd");
    static const ZHashedString bouncesName("Bounces");
    ZEntity* bullet = CreateEntity<ZEntity>(bulletName.GetValue(), ZHandle(), ZGUIDComponent::kNoGUID);
    if (!bullet)
        return;
    // Added when Bullet.zdd brings none, so neither pointer is null from here on.
    ZSpatialComponent* spatial = AddSpatialComponent(bullet);
    ZDataComponent* data = AddDataComponent(bullet);
    data->InitDatum(bouncesName);
    data->SetDatum(bouncesName, ZDatum::MakeInt(stream.bounces));
    spatial->Current.Position.x = emitter.Current.Position.x;
    spatial->Current.Position.y = emitter.Current.Position.y;
    // Degrees to radians. Angles run counter-clockwise while y grows down the screen, hence the
    // minus on the sine: angle 90 at speed 100 gives a y velocity of -100, straight up.
    const f32 a = stream.angle * 0.0174533f;
    spatial->Current.Velocity.x = std::cos(a) * stream.speed;
    spatial->Current.Velocity.y = -std::sin(a) * stream.speed;
    spatial->Current.Velocity.z = spatial->Current.Velocity.z * stream.speed;
    spatial->Current.Acceleration.y = stream.gravity;
    // Must follow the new position, so that the history starts at the emitter and not where the
    // bullet was created.
    spatial->ResetTransformHistory();
    // Handed over last, when position, motion and bounce count are all set.
    ZEntityHost::Get()->AddSpawnedEntity(bullet);
}

// ------------------------------------------------------------------ aiming

AimComponent::AimComponent() : ZTickable(kPhaseFixed)
{
}

void AimComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Aim");
    out = name;
}

void AimComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    const ZString* list = definition.FindValue(ZHashedString("Streams"));
    if (!list)
        return;
    // A definition with a list replaces the earlier indices; one without the key has returned
    // above and leaves them alone.
    streams.Clear();
    const std::string text = list->GetText();
    size_t at = 0;
    while (at < text.size())
    {
        // Splits at each space, comma or tab. "0, 2" yields "0", an empty word between comma and
        // space, and "2"; the empty word is skipped without a message.
        const size_t end = text.find_first_of(" ,\t", at);
        const std::string word = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        if (word.empty())
            continue;
        char* rest = nullptr;
        const long index = std::strtol(word.c_str(), &rest, 10);
        // A character left after the number refuses words such as "2x". The upper limit also
        // catches numbers too large for strtol, which returns its largest value for them, and
        // keeps the cast to i32 exact.
        if (*rest || index < 0 || index > 0xFFFF)
        {
            ZLog::LogLine(ZTempString::Format("Aim: \"%s\" in \"Streams\" is no stream's index; it is skipped",
                                              word.c_str()));
            continue;
        }
        streams.Add(static_cast<i32>(index));
    }
}

void AimComponent::Tick(f32 dt, u8 phase)
{
    ZEntity* owner = GetOwner();
    BulletComponent* emitter = owner ? owner->GetComponent<BulletComponent>() : nullptr;
    ZSpatialComponent* spatial = owner ? owner->GetComponent<ZSpatialComponent>() : nullptr;
    ZVector3 target;
    if (!emitter || !spatial || !AimPoint(target))
        return;
    // A player 10 to the right and 10 below gives dx 10, dy 10 and an angle of -45, which Fire
    // turns back into a velocity to the right and down.
    const f32 dx = target.x - spatial->Current.Position.x;
    const f32 dy = target.y - spatial->Current.Position.y;
    // On the same point there is no direction, and atan2 would answer 0 and swing the streams to
    // the right; they keep their last angle instead.
    if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0.0f && dy == 0.0f))
        return;
    // Counter-clockwise from +x with y down the screen, as the streams read it.
    const f32 angle = std::atan2(-dy, dx) / 0.0174533f;
    // An empty list means every stream of the emitter. That includes a "Streams" text in which no
    // word was accepted.
    const u32 count = streams.Count() ? streams.Count() : emitter->streams.Count();
    for (u32 i = 0; i < count; ++i)
    {
        const u32 index = streams.Count() ? static_cast<u32>(streams[i]) : i;
        // The list is read without knowing how many streams the emitter has, so an index past the
        // end is passed over here.
        if (index < emitter->streams.Count())
            emitter->streams[index].angle = angle;
    }
}

// False leaves the streams as they were: there is no player, the owner is the player itself, or
// the player has neither a usable box nor a position.
bool AimComponent::AimPoint(ZVector3& out)
{
    ZEntity* player = CurrentPlayer();
    if (!player || player == GetOwner())
        return false;
    // The middle of its body (its current box), wherever the box sits
    // around the entity's position; its position without one.
    ZCollisionBounds body;
    if (BoxBounds(player, body))
    {
        out = ZVector3((body.Min.x + body.Max.x) * 0.5f, (body.Min.y + body.Max.y) * 0.5f, 0.0f);
        return true;
    }
    ZSpatialComponent* spatial = player->GetComponent<ZSpatialComponent>();
    if (!spatial)
        return false;
    out = spatial->Current.Position;
    return true;
}

// --------------------------------------------------------------- bounding

BoundingComponent::BoundingComponent() : ZTickable(kPhaseFixed | kPhaseLate)
{
}

void BoundingComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Bounding");
    out = name;
}

void BoundingComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    ignoreTop = ReadBool(definition, "IgnoreTop");
    ignoreBottom = ReadBool(definition, "IgnoreBottom");
    ignoreSides = ReadBool(definition, "IgnoreSides");
    mayStartOutside = ReadBool(definition, "MayStartOutside");
}

// Both arrays are left, top, right, bottom. The comparisons are strict, so a box that just touches
// an edge is still in: with the room's left at 0, a right side at 0 is in and one at -1 is out.
bool BoundingComponent::IsOut(const f32 box[4], const f32 room[4]) const
{
    if (!ignoreSides && (box[2] < room[0] || box[0] > room[2]))
        return true;
    if (!ignoreTop && box[3] < room[1])
        return true;
    return !ignoreBottom && box[1] > room[3];
}

void BoundingComponent::Tick(f32 dt, u8 phase)
{
    ZEntity* owner = GetOwner();
    ZDeleteComponent* del = owner ? owner->GetComponent<ZDeleteComponent>() : nullptr;
    if (!del)
        return;
    // The current area's bounds, in the current room's frame.
    const RoomMap* map = GetCollisionRoomMap();
    if (!map)
        return;
    // Reorders the map's top, bottom, left, right into the left, top, right, bottom that IsOut
    // reads.
    const f32 room[4] = {map->AreaBounds[2], map->AreaBounds[0], map->AreaBounds[3], map->AreaBounds[1]};
    ZSpatialComponent* spatial = owner->GetComponent<ZSpatialComponent>();
    if (!spatial)
        return;
    const ZVector3 position = spatial->Current.Position;

    // Both shapes must be out before the entity goes. A shape that does not exist leaves its flag
    // false, so an entity without a collision box or without an animation is not deleted here.
    bool collisionOut = false;
    ZCollisionComponent* collision = owner->GetComponent<ZCollisionComponent>();
    if (ZCollisionInstance* primitive = collision ? collision->GetCurrentPrimitive() : nullptr)
    {
        ZCollisionBounds bounds;
        // Unlike BoxBounds, this measures the box even when it is switched off.
        primitive->GetSweptBounds(bounds, position, position, 3);
        const f32 box[4] = {bounds.Min.x, bounds.Min.y, bounds.Max.x, bounds.Max.y};
        collisionOut = IsOut(box, room);
    }

    bool spriteOut = false;
    if (ZAnimComponent* anim = owner->GetComponent<ZAnimComponent>())
    {
        const ZMatrix4 t = anim->GetFrameTransform();
        const f32 cx = position.x + t.m[3][0];
        const f32 cy = position.y + t.m[3][1];
        // The length of a matrix row is the sprite's size along that axis, whatever its sign or
        // rotation: a mirrored row of (-16, 0, 0) still gives 16. Row 3 holds the offset, taken as
        // the sprite's centre.
        const f32 w = std::sqrt(t.m[0][0] * t.m[0][0] + t.m[0][1] * t.m[0][1] + t.m[0][2] * t.m[0][2]);
        const f32 h = std::sqrt(t.m[1][0] * t.m[1][0] + t.m[1][1] * t.m[1][1] + t.m[1][2] * t.m[1][2]);
        const f32 box[4] = {cx - w * 0.5f, cy - h * 0.5f, cx + w * 0.5f, cy + h * 0.5f};
        spriteOut = IsOut(box, room);
    }

    if (collisionOut && spriteOut)
    {
        // With mayStartOutside, an entity created beyond the edge is spared until one of its
        // shapes has been inside; after that it is treated like the others. Without the flag it
        // goes the first time both shapes are out.
        if (!mayStartOutside || hasBeenInside)
            del->RequestDelete(true);
    }
    else
    {
        hasBeenInside = true;
    }
}

// ---------------------------------------------------------------- flyers

SineWaveComponent::SineWaveComponent() : ZTickable(kPhaseFixed | kPhaseLate)
{
    SetTickPriority(-50);
}

void SineWaveComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("SineWave");
    out = name;
}

void SineWaveComponent::Place(bool leftward)
{
    ZEntity* owner = GetOwner();
    ZSpatialComponent* spatial = owner ? owner->GetComponent<ZSpatialComponent>() : nullptr;
    ZFacingComponent* facing = owner ? owner->GetComponent<ZFacingComponent>() : nullptr;
    if (spatial && facing)
    {
        facing->facing = leftward ? ZFacingComponent::kLeft : ZFacingComponent::kRight;
        spatial->Current.Velocity = ZVector3(leftward ? -64.0f : 64.0f, 0.0f, 0.0f);
        // Without a room map the area collapses to the origin, and the flyer starts at x 16 or -16
        // and y 0.
        f32 top = 0.0f, bottom = 0.0f, left = 0.0f, right = 0.0f;
        if (const RoomMap* map = GetCollisionRoomMap())
        {
            top = map->AreaBounds[0];
            bottom = map->AreaBounds[1];
            left = map->AreaBounds[2];
            right = map->AreaBounds[3];
        }
        // Starts 16 units beyond the edge it flies in from. In an area from 0 to 256, a leftward
        // flyer starts at 272 and a rightward one at -16.
        startX = leftward ? right + 16.0f : left - 16.0f;
        // The middle of the area, wherever its top lies.
        startY = top + (bottom - top) * 0.5f;
        spatial->Current.Position.x = startX;
        spatial->Current.Position.y = startY;
    }
}

void SineWaveComponent::OnEntityLoaded()
{
    Place(ZRand() >= 16384);
    // A step of no time gives the flyer its vertical velocity and acceleration before the first
    // real step. The history is reset after that, once the position is final.
    Tick(0.0f, kPhaseFixed);
    ZEntity* owner = GetOwner();
    if (ZSpatialComponent* spatial = owner ? owner->GetComponent<ZSpatialComponent>() : nullptr)
        spatial->ResetTransformHistory();
}

void SineWaveComponent::Tick(f32 dt, u8 phase)
{
    if (phase != kPhaseFixed)
        return;
    ZEntity* owner = GetOwner();
    if (!owner)
        return;
    bool frozen = false;
    if (ZHealthComponent* health = owner->GetComponent<ZHealthComponent>())
    {
        // Stun is read from the health a weak point belongs to, so stunning that body also holds
        // the flyer.
        ZHealthComponent* resolved = health->ResolveWeakPoint(nullptr);
        frozen = resolved && resolved->remainingStun > 0.0f;
    }
    if (!frozen)
        time += dt;
    ZSpatialComponent* spatial = owner->GetComponent<ZSpatialComponent>();
    if (!spatial)
        return;
    // k is the wave's rate in radians per second, tied to the horizontal speed so that one wave
    // always spans 96 units. At 64 units a second k is about 4.19 and a wave lasts 1.5 seconds.
    const f32 k = spatial->Current.Velocity.x * 3.14159265f / 48.0f;
    const f32 a = time * k;
    spatial->Current.Acceleration.x = 0.0f;
    // The first and second derivatives of 40 * sin(k * time), so the path swings 40 units each
    // way. k is negative when flying left, so that flyer swings up first and a rightward one down.
    spatial->Current.Velocity.y = std::cos(a) * 40.0f * k;
    spatial->Current.Acceleration.y = -std::sin(a) * 40.0f * k * k;
    if (frozen)
    {
        spatial->Current.Velocity = ZVector3(0.0f, 0.0f, 0.0f);
        spatial->Current.Acceleration = ZVector3(0.0f, 0.0f, 0.0f);
    }
}

// ---------------------------------------------------------------- prizes

PrizeComponent::PrizeComponent() : ZTickable(kPhaseFixed)
{
    SetTickPriority(kTickPriority);
}

void PrizeComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Prize");
    out = name;
}

// Both boxes must be switched on and overlap in x and y; depth is ignored. A prize that is itself
// the player never touches.
bool PrizeComponent::TouchesPlayer() const
{
    ZEntityHost* host = ZEntityHost::Get();
    const ZHandle playerHandle = host ? host->GetPlayerHandle() : ZHandle();
    ZEntity* player = DynamicCast<ZEntity>(ZHandleTable::GetInstance()->Resolve(playerHandle));
    ZEntity* owner = GetOwner();
    if (!player || player == owner)
        return false;
    ZCollisionBounds mine, theirs;
    return BoxBounds(owner, mine) && BoxBounds(player, theirs) && mine.OverlapsXY(theirs);
}

void PrizeComponent::PostTick(f32 dt, u8 phase)
{
    if (phase != kPhaseFixed)
        return;
    const bool now = TouchesPlayer();
    // Only the step on which contact begins fires the event. Staying in contact does not repeat
    // it, but parting and touching again does.
    const bool begins = now && !touching;
    touching = now;
    if (!begins)
        return;
    static const ZHashedString onTaken("OnTaken");
    ZEntityHost* host = ZEntityHost::Get();
    // The host needs no test here: begins is true only when TouchesPlayer found the player through
    // it.
    FireEvent(onTaken, ZHandle::FromObject(this), host->GetPlayerHandle());
}

// ------------------------------------------------------------ pop blocks

namespace
{
// The popped state is kept in the owner's data component under this name, not in a member, so Pop
// and IsPopped must share it.
const ZHashedString& PoppedName()
{
    static const ZHashedString name("POPCOMPVIS");
    return name;
}
} // namespace

void PopComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Pop");
    out = name;
}

// Asking has a side effect: an owner with a data component but no such value gets one set to
// false. Without a data component the answer is always false, so each fitting contact would pop
// the block again.
bool PopComponent::IsPopped()
{
    ZEntity* owner = GetOwner();
    ZDataComponent* data = owner ? owner->GetComponent<ZDataComponent>() : nullptr;
    if (!data)
        return false;
    ZDatum value;
    if (!data->GetDatum(PoppedName(), value))
    {
        data->InitDatum(PoppedName());
        data->SetDatum(PoppedName(), ZDatum::MakeBool(false));
        return false;
    }
    return value.boolValue;
}

// Does not check whether the block has popped already; BlocksContact asks IsPopped first so that
// OnPop fires once.
void PopComponent::Pop()
{
    ZEntity* owner = GetOwner();
    if (ZDataComponent* data = owner ? owner->GetComponent<ZDataComponent>() : nullptr)
    {
        data->InitDatum(PoppedName());
        data->SetDatum(PoppedName(), ZDatum::MakeBool(true));
    }
    if (ZRenderableComponent* renderable = owner ? owner->GetComponent<ZRenderableComponent>() : nullptr)
        renderable->SetVisible(true);
    static const ZHashedString onPop("OnPop");
    FireEvent(onPop, ZHandle::FromObject(this), ZHandle());
}

void PopComponent::OnEntityLoaded()
{
    ZEntity* owner = GetOwner();
    if (!owner)
        return;
    // Visibility follows the stored state, so a block whose data says popped loads visible and any
    // other starts unseen.
    if (ZRenderableComponent* renderable = owner->GetComponent<ZRenderableComponent>())
        renderable->SetVisible(IsPopped());
    if (ZCollisionComponent* collision = owner->GetComponent<ZCollisionComponent>())
    {
        // The hook goes on the primitive that is current at load; one made current later does not
        // receive it from here.
        if (ZCollisionInstance* primitive = collision->FindPrimitive(collision->GetCurrentPrimitiveName()))
            primitive->BlocksContactHook.function = &PopComponent::BlocksContact;
    }
}

// A popped block always blocks. An unpopped one lets contacts through, except the one that pops
// it, which is blocked at once.
bool PopComponent::BlocksContact(void* self, void* other, void* contact, void*, void*)
{
    ZCollisionInstance* instance = static_cast<ZCollisionInstance*>(self);
    ZEntity* entity = instance ? instance->GetOwnerEntity() : nullptr;
    PopComponent* pop = entity ? entity->GetComponent<PopComponent>() : nullptr;
    if (!pop)
        return false;
    if (pop->IsPopped())
        return true;
    const ZCollisionContact* c = static_cast<const ZCollisionContact*>(contact);
    if (!c)
        return false;
    const f32 d = -c->ResponseNormal.y;
    // True when the normal's y is above 0.7071070, that is, when it points down the screen within
    // 45 degrees. A normal of (0, 1) gives d = -1 and pops; (1, 0) gives 0 and passes; an exact
    // diagonal, 0.7071068, falls just short.
    if (d < -0.7071070f)
    {
        pop->Pop();
        return true;
    }
    return false;
}

// ------------------------------------------------------ hidden, thumbnail

void HiddenComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Hidden");
    out = name;
}

void HiddenComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    // Only a "true" changes the flag; a missing or different value leaves it as it was.
    if (ReadBool(definition, "Fully"))
        fully = true;
    ZEntity* owner = GetOwner();
    // Reaches only a renderable that the owner already has when this definition is read.
    if (ZRenderableComponent* renderable = owner ? owner->GetComponent<ZRenderableComponent>() : nullptr)
        renderable->SetVisible(false);
}

void HiddenComponent::OnEntityLoaded()
{
    ZEntity* owner = GetOwner();
    if (!fully || !owner)
        return;
    // Deletion is asked for once the entity has loaded, not from Define, where its components are
    // still being set up.
    if (ZDeleteComponent* del = owner->GetComponent<ZDeleteComponent>())
        del->RequestDelete(false);
}

ThumbnailComponent::ThumbnailComponent()
{
    bitmap.CreateDIB(256, 240, 3, 24);
}

ThumbnailComponent::~ThumbnailComponent()
{
    // The component owns the bitmap made in its constructor, so it must be released here.
    bitmap.Free();
}

void ThumbnailComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Thumbnail");
    out = name;
}

// ------------------------------------------------------------------ title

void TitleComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Title");
    out = name;
}

void TitleComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    static const ZHashedString textKey("Text"), sectionKey("Section");
    // Both fields hold hashed keys into the string table, not the words to show.
    if (const ZString* value = definition.FindValue(textKey))
        text = ZHashedString(value->GetText());
    if (const ZString* value = definition.FindValue(sectionKey))
        section = ZHashedString(value->GetText());
}

// Looks the words up on each call and keeps no copy; without a host the text is empty.
ZString TitleComponent::GetText() const
{
    static const ZHashedString strings("Strings");
    ZEntityHost* host = ZEntityHost::Get();
    return host ? host->ResolveString(strings, section, text) : ZString();
}

LetteringComponent::LetteringComponent() : ZTickable(kPhaseLate)
{
}

void LetteringComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Lettering");
    out = name;
}

void LetteringComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    static const ZHashedString textKey("Text"), sectionKey("Section"), colourKey("Colour");
    if (const ZString* value = definition.FindValue(textKey))
        text = ZHashedString(value->GetText());
    if (const ZString* value = definition.FindValue(sectionKey))
        section = ZHashedString(value->GetText());
    if (const ZString* value = definition.FindValue(colourKey))
    {
        const char* digits = value->GetText() ? value->GetText() : "";
        u32 rgb = 0;
        i32 count = 0;
        // Reads up to seven characters so that a seventh digit shows up as a count of 7 and is
        // refused. "FF8000" ends with count 6 and becomes 0xFFFF8000, while "12G456" stops at 2.
        for (; digits[count] && count < 7; ++count)
        {
            const char c = digits[count];
            const i32 digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                break;
            rgb = rgb * 16 + static_cast<u32>(digit);
        }
        // The test for the end of the text refuses six good digits followed by something else,
        // such as "FF8000x".
        if (count == 6 && digits[count] == '\0')
            colour = 0xFF000000u | rgb;
        else
            ZLog::LogLine(ZTempString::Format("Lettering: the colour \"%s\" is not RRGGBB; the text is drawn white",
                                              digits));
    }
}

ZString LetteringComponent::GetText() const
{
    static const ZHashedString strings("Strings");
    ZEntityHost* host = ZEntityHost::Get();
    return host ? host->ResolveString(strings, section, text) : ZString();
}

// Finds the top left corner that centres the text on the owner, seen through the player's camera.
// x and y are left untouched when it returns false.
bool LetteringComponent::GetTextCorner(f32& x, f32& y)
{
    ZEntityHost* host = ZEntityHost::Get();
    ZFont* font = host ? host->GetDialogFont() : nullptr;
    ZEntity* player = host ? DynamicCast<ZEntity>(ResolveHandle(host->GetPlayerHandle())) : nullptr;
    ZCameraComponent* cameraComponent = player ? player->GetComponent<ZCameraComponent>() : nullptr;
    ZCamera* camera = cameraComponent ? cameraComponent->GetCamera() : nullptr;
    ZSpatialComponent* spatial = ComponentCast<ZSpatialComponent>(this);
    if (!font || !camera || !spatial)
        return false;
    f32 w = 0.0f;
    f32 h = 0.0f;
    font->MeasureWhole(GetText(), &w, &h);
    // The drawn position, not the current one, so the text stays with the entity as it appears on
    // screen.
    const ZVector3& p = spatial->Drawn.Position;
    const ZVector3& c = camera->GetPosition();
    // 128 and 104: the centre of the 256 x 208 play area; 32: the status
    // bar above it.
    x = ZMath::Floor(p.x - c.x + 128.0f - w / 2.0f + 0.5f);
    // Adding 0.5 before the floor rounds to the nearest whole pixel. For an owner at the camera's
    // centre, text 40 by 8 gets x = 128 - 20 = 108 and y = 104 - 4 + 32 = 132.
    y = ZMath::Floor(p.y - c.y + 104.0f - h / 2.0f + 0.5f) + 32.0f;
    return true;
}

void LetteringComponent::PostTick(f32 dt, u8 phase)
{
    // Nothing is queued while a room transition runs.
    if (!(phase & kPhaseLate) || IsRoomTransitionActive())
        return;
    f32 x = 0.0f;
    f32 y = 0.0f;
    if (!GetTextCorner(x, y))
        return;
    const ZString words = GetText();
    // Host and font are used without a test because GetTextCorner has just succeeded, which needs
    // both.
    ZEntityHost::Get()->GetDialogFont()->QueueText(words.GetText(), words.Length(), x, y, 1.0f, 1.0f, colour, colour,
                                                   false, 0.0f, 0.0f, false);
}
