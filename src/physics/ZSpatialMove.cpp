// The fixed-step move of an entity: integration, the sweep of its current
// collision primitive with everything that follows from the contacts, the
// pushes it queued and the riders it carries.
//
// The contact list and the handle list are shared by every call and keep
// their memory, so a warmed-up move allocates nothing. Nothing called from
// a move may start another move. Scripts run by touch events and the
// contact callback may destroy components: the move stops at once when its
// own spatial component or the swept primitive goes away.
#include <cmath>

#include "core/ZWorldUp.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityHost.h"
#include "physics/ZBasingComponent.h"
#include "physics/ZCollision.h"
#include "physics/ZCollisionComponent.h"
#include "physics/ZCollisionInstance.h"
#include "physics/ZCollisionWorld.h"
#include "physics/ZPhysicsComponent.h"
#include "physics/ZPusherComponent.h"
#include "physics/ZSpatialComponent.h"

namespace
{
// Steeper than 75 degrees from the horizontal.
constexpr f32 kWallLimit = 0.258819f;

template <class T>
T* Of(ZEntity* entity)
{
    return entity ? entity->GetComponent<T>() : nullptr;
}

ZRTTIBase* Resolve(const ZHandle& handle)
{
    return ZHandleTable::GetInstance()->Resolve(handle);
}

bool Alive(const ZHandle& handle, const void* object)
{
    return Resolve(handle) == object;
}

ZCollisionInterface* CollisionObject(const ZHandle& handle)
{
    return DynamicCast<ZCollisionInterface>(Resolve(handle));
}

f32 UpwardSpeed(ZEntity* entity)
{
    ZSpatialComponent* spatial = Of<ZSpatialComponent>(entity);
    return spatial ? ZVector3::Dot(spatial->Current.Velocity, WorldUp) : 0.0f;
}

template <class T>
ZArray<T>& Scratch()
{
    static ZArray<T> list;
    list.SetNoShrink(true);
    return list;
}

// A push or carry sweep of another entity may queue pushes on that entity's
// own pusher; no move of that entity applies them, so they go.
void DropPushesOf(ZSpatialComponent* moved)
{
    if (ZPusherComponent* pusher = Of<ZPusherComponent>(moved->GetOwner()))
        pusher->Pushes.Reset();
}
} // namespace

void ZSpatialComponent::Move(f32 dt)
{
    const ZHandle self = ZHandle::FromObject(this);
    const ZQuaternion turn = ZQuaternion::Multiply(Current.Rotation, Previous.Rotation.Inverse());
    const ZVector3 d = Current.Velocity * dt + Previous.Acceleration * (0.5f * dt * dt);
    const ZVector3 dv = (Current.Acceleration + Previous.Acceleration) * (0.5f * dt);
    Previous = Current;
    Current.Position = Current.Position + d;
    Current.Velocity = Current.Velocity + dv;
    if (!(d.LengthSquared() > 0.0f))
        return;

    if (ZPhysicsComponent* physics = Of<ZPhysicsComponent>(GetOwner()))
        physics->PreSweep();
    SweepAndResolve(Previous.Position, Current.Position);
    if (!Alive(self, this))
        return;
    if (ZPhysicsComponent* physics = Of<ZPhysicsComponent>(GetOwner()))
        physics->PostSweep();
    ZEntity* entity = GetOwner();
    if (!entity)
        return;

    // Pushes, in queue order; the queue is taken first and emptied.
    if (ZPusherComponent* pusher = entity->GetComponent<ZPusherComponent>())
    {
        ZArray<ZPushRecord>& pushes = Scratch<ZPushRecord>();
        pushes.Reset();
        pushes.Append(pusher->Pushes);
        pusher->Pushes.Reset();
        for (u32 i = 0; i < pushes.Count(); ++i)
        {
            const ZPushRecord push = pushes[i];
            ZSpatialComponent* pushed = ComponentCast<ZSpatialComponent>(Resolve(push.Target));
            if (!pushed)
                continue;
            pushed->SweepAndResolve(pushed->Current.Position, pushed->Current.Position + push.Push);
            if (!Alive(self, this))
                return;
            DropPushesOf(pushed);
        }
        pushes.Reset();
    }

    // Riders, by the base's final displacement. The list can change while
    // they are carried (a rider that lands on another base leaves this
    // one), so a copy taken before the loop is walked.
    ZBasingComponent* basing = entity->GetComponent<ZBasingComponent>();
    if (!basing || basing->Riders.Count() == 0)
        return;
    ZArray<ZHandle>& riders = Scratch<ZHandle>();
    riders.Reset();
    for (ZEntity* rider : basing->Riders)
        riders.Add(ZHandle::FromObject(rider));
    for (u32 i = 0; i < riders.Count(); ++i)
    {
        ZEntity* rider = DynamicCast<ZEntity>(Resolve(riders[i]));
        ZSpatialComponent* carried = Of<ZSpatialComponent>(rider);
        if (!carried)
            continue;
        const ZVector3 delta = Current.Position - Previous.Position;
        ZBasingComponent* riderBasing = rider->GetComponent<ZBasingComponent>();
        if (!(riderBasing && riderBasing->HardAttach) && delta.LengthSquared() > 0.0f)
        {
            const ZHandle carriedHandle = ZHandle::FromObject(carried);
            carried->SweepAndResolve(carried->Current.Position, carried->Current.Position + delta);
            if (!Alive(self, this))
                return;
            if (!Alive(carriedHandle, carried))
                continue;
            DropPushesOf(carried);
            riderBasing = rider->GetComponent<ZBasingComponent>();
            if (riderBasing && riderBasing->OnCarriedCallback.IsSet())
                riderBasing->OnCarriedCallback.Call(rider, riderBasing->Base);
            if (!Alive(self, this))
                return;
            if (!Alive(carriedHandle, carried))
                continue;
        }
        carried->Current.Rotation = ZQuaternion::Multiply(carried->Current.Rotation, turn);
    }
    riders.Reset();
}

void ZSpatialComponent::SweepAndResolve(const ZVector3& start, const ZVector3& target)
{
    ZArray<ZCollisionContact>& contacts = Scratch<ZCollisionContact>();
    // The other objects' handles as they were before a contact's callback.
    static ZArray<ZHandle> remembered;
    remembered.SetNoShrink(true);
    contacts.Reset();

    ZEntity* entity = GetOwner();
    ZCollisionComponent* collision = Of<ZCollisionComponent>(entity);
    if (!collision)
        return;
    ZCollisionInstance* primitive = collision->GetCurrentPrimitive();
    const ZHandle self = ZHandle::FromObject(this);
    const ZHandle primitiveHandle = ZHandle::FromObject(primitive);
    auto gone = [&]() { return !Alive(self, this) || (primitive && !Alive(primitiveHandle, primitive)); };

    if (primitive)
    {
        const bool free = ZCollision::SweepInstance(primitive, start, target, ZCollisionWorld::GetInstance()->Instances,
                                                    contacts, 0, collision->SweepMask);
        if (free)
        {
            Current.Position = target;
        }
        else
        {
            // Touches, and basing between the two entities.
            const u32 count = contacts.Count() - 1;
            for (u32 i = 0; i < count; ++i)
            {
                const ZCollisionContact contact = contacts[i];
                ZCollisionInterface* other = CollisionObject(contact.Other);
                if (!other)
                    continue;
                const ZHandle otherHandle = contact.Other;
                primitive->OnTouchOther(primitive, other, &contact);
                if (gone())
                    return;
                if (!Alive(otherHandle, other))
                    continue;
                other->OnTouchedBy(other, primitive, &contact);
                if (gone())
                    return;
                if (!Alive(otherHandle, other))
                    continue;
                ZEntity* mover = primitive->GetOwnerEntity();
                ZEntity* otherEntity = other->GetOwnerEntity();
                ZBasingComponent* moverBasing = Of<ZBasingComponent>(mover);
                ZBasingComponent* otherBasing = Of<ZBasingComponent>(otherEntity);
                if (!moverBasing || !otherBasing)
                    continue;
                const f32 upOther = UpwardSpeed(otherEntity);
                const f32 upSelf = UpwardSpeed(mover);
                const bool bothRiseOtherFaster = upOther > 0.0f && upSelf > 0.0f && upOther > upSelf;
                if (!Of<ZPhysicsComponent>(otherEntity) || !bothRiseOtherFaster)
                    ZBasingComponent::TryBaseEitherWay(contact, moverBasing, otherBasing);
                if (gone())
                    return;
            }

            // Where the sweep ended, and the velocity's response.
            Current.Position = contacts[contacts.Count() - 1].Point;
            for (u32 i = 0; i + 1 < contacts.Count(); ++i)
            {
                const ZCollisionContact& contact = contacts[i];
                ZCollisionInterface* other = CollisionObject(contact.Other);
                if (!other || !other->BlocksContact(primitive, &contact))
                    continue;
                const ZVector3& n = contact.ResponseNormal;
                ZVector3& v = Current.Velocity;
                switch (primitive->GetActiveResponse())
                {
                case kResponseStop: v = ZVector3(); break;
                case kResponseSlide:
                case kResponseRedirect: v = v - v.ProjectOnto(n); break;
                case kResponseBounce:
                {
                    v = v - v.ProjectOnto(n) * 2.0f;
                    ZPhysicsComponent* physics = Of<ZPhysicsComponent>(GetOwner());
                    if (physics && physics->BounceRemaining != 0)
                    {
                        if (physics->BounceRemaining > 0)
                            --physics->BounceRemaining;
                        v = v * physics->BounceDampening;
                    }
                    break;
                }
                default: break;
                }
            }
        }

        // A body that ended inside solid rock, where no edge would stop it
        // again, comes out at the nearest free place; its velocity into the
        // rock goes.
        ZVector3 at = Current.Position;
        if (ZCollision::PushOut(primitive, at, ZCollisionWorld::GetInstance()->Interiors, 0, collision->SweepMask))
        {
            const ZVector3 push = at - Current.Position;
            ZVector3& v = Current.Velocity;
            if (push.x * v.x < 0.0f)
                v.x = 0.0f;
            if (push.y * v.y < 0.0f)
                v.y = 0.0f;
            Current.Position = at;
        }
    }

    // Ground and wall reports. Their events run scripts, which may take the
    // physics component or the whole entity away.
    if (ZPhysicsComponent* physics = Of<ZPhysicsComponent>(GetOwner()))
    {
        const ZHandle physicsHandle = ZHandle::FromObject(physics);
        for (u32 pass = 0; pass < 2 && Alive(physicsHandle, physics); ++pass)
        {
            for (u32 i = 0; i < contacts.Count(); ++i)
            {
                const ZCollisionContact contact = contacts[i];
                ZCollisionInterface* other = CollisionObject(contact.Other);
                if (!other || !other->BlocksContact(primitive, &contact))
                    continue;
                const f32 up = ZVector3::Dot(contact.SurfaceNormal, WorldUp);
                if (pass == 0 && up > 0.0f)
                    physics->HandleContact(contact);
                else if (pass == 1 && std::fabs(up) < kWallLimit)
                    physics->HitWall(contact);
                else
                    continue;
                if (gone())
                    return;
                if (!Alive(physicsHandle, physics))
                    break;
            }
        }
    }

    // Contact callbacks and pushes.
    const u32 count = contacts.Count() == 0 ? 0 : contacts.Count() - 1;
    for (u32 i = 0; i < count; ++i)
    {
        const ZHandle otherHandle = contacts[i].Other;
        ZCollisionInterface* other = CollisionObject(otherHandle);
        remembered.Reset();
        for (u32 j = 0; j < contacts.Count(); ++j)
            remembered.Add(Resolve(contacts[j].Other) ? contacts[j].Other : ZHandle());

        if (ContactCallback.IsSet())
        {
            ContactCallback.Call(GetOwner(), &contacts[i]);
            if (gone())
                return;
        }

        if (other && Alive(otherHandle, other) && other->CanTouch(primitive, nullptr))
        {
            ZEntity* pushedEntity = other->GetOwnerEntity();
            ZPusherComponent* pushed = Of<ZPusherComponent>(pushedEntity);
            ZPusherComponent* pusher = Of<ZPusherComponent>(GetOwner());
            if (pushed && pushed->CanBePushed && pusher && pusher->CanPush)
            {
                const f32 speed = Current.Velocity.Length();
                const f32 stepDt = ZEntityHost::Get()->GetFixedStepLength();
                const ZCollisionContact& contact = contacts[i];
                const ZVector3 push = contact.ResponseNormal * (-(1.0f - contact.Time) * stepDt * speed);
                if (push.LengthSquared() > 0.0f)
                    pusher->AddPush(ZHandle::FromObject(pushedEntity), push);
            }
        }

        for (u32 j = 0; j < contacts.Count() && j < remembered.Count(); ++j)
            contacts[j].Other = remembered[j];
    }
    remembered.Reset();
}
