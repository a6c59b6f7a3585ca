/*
 * Loads and saves an entity's transform and motion, and turns the simulated state into the one
 * that is drawn. Define fills Current and then levels all four states. After the fixed steps,
 * PostTick blends Previous and Current into Drawn, from which both matrices are built. During a
 * sweep, contact questions are passed to the entity's physics component or answered from its
 * flags.
 */
#include "physics/ZSpatialComponent.h"

#include <cmath>

#include "entity/ZEntity.h"
#include "entity/ZEntityHost.h"
#include "physics/ZPhysicsComponent.h"

namespace
{
struct Names
{
    ZHashedString position{"Position"};
    ZHashedString velocity{"Velocity"};
    ZHashedString acceleration{"Acceleration"};
    ZHashedString scale{"Scale"};
    ZHashedString rotation{"Rotation"};
    ZHashedString vector{"Vector"};
    ZHashedString savedPosition{"Game_Curr.Position"};
    ZHashedString savedVelocity{"Game_Curr.Velocity"};
    ZHashedString savedAcceleration{"Game_Curr.Acceleration"};
    ZHashedString savedScale{"Game_Curr.Scale"};
};

// The names are built on the first call and shared afterwards, so their hashes are computed once
// and not during static initialisation.
const Names& N()
{
    static const Names names;
    return names;
}

ZVector3 Lerp(const ZVector3& a, const ZVector3& b, f32 alpha)
{
    return a + (b - a) * alpha;
}

// The whole unit nearest to p whose fraction is the reference's, rounded:
// both split into signed whole part and fraction.
f32 SnapAxis(f32 p, f32 reference)
{
    f32 n = std::trunc(p);
    const f32 f = p - n;
    const f32 g = reference - std::trunc(reference);
    // When the fractions differ by more than half a unit, the neighbouring whole part is nearer.
    // For p 10.3 and reference 5.9, f is 0.3 and g is 0.9, so n drops from 10 to 9 and floor(9 +
    // 0.9 + 0.5) gives 10.
    if (std::fabs(g - f) > 0.5f)
        n += g <= f ? 1.0f : -1.0f;
    return std::floor(n + g + 0.5f);
}
} // namespace

ZSpatialComponent::ZSpatialComponent() : ZTickable(kPhaseFixed | kPhaseLate) {}

void ZSpatialComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    const Names& n = N();
    const struct
    {
        // The targets are references into Current, so the loop below writes straight into the
        // component.
        const ZHashedString& name;
        ZVector3& target;
    } vectors[] = {
        {n.position, Current.Position},
        {n.velocity, Current.Velocity},
        {n.acceleration, Current.Acceleration},
        {n.scale, Current.Scale},
    };
    for (const auto& v : vectors)
    {
        const EZNode& child = definition.FindChild(0, v.name);
        if (!child.IsNull())
            ReadVectorInto(v.target, child.FindChild(0, n.vector));
    }
    const EZNode& rotation = definition.FindChild(0, n.rotation);
    if (!rotation.IsNull())
        Current.Rotation = ReadRotation(rotation);

    // Saved values are read after the authored children so that they take precedence. Rotation has
    // no saved counterpart and keeps what the definition gave.
    ZStateValues::GetVec3(definition, n.savedPosition, Current.Position);
    ZStateValues::GetVec3(definition, n.savedVelocity, Current.Velocity);
    ZStateValues::GetVec3(definition, n.savedAcceleration, Current.Acceleration);
    ZStateValues::GetVec3(definition, n.savedScale, Current.Scale);
    ResetTransformHistory();
}

void ZSpatialComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Spatial");
    out = name;
}

void ZSpatialComponent::SerializeState(EZNode& out)
{
    const Names& n = N();
    ZStateValues::SetVec3(out, n.savedPosition, Current.Position);
    ZStateValues::SetVec3(out, n.savedVelocity, Current.Velocity);
    ZStateValues::SetVec3(out, n.savedAcceleration, Current.Acceleration);
    ZStateValues::SetVec3(out, n.savedScale, Current.Scale);
}

// The contact is passed by reference because the physics component may change its response normal
// before the move resolves it.
void ZSpatialComponent::OnContactCandidate(ZCollisionContact& contact)
{
    ZEntity* entity = GetOwner();
    if (ZPhysicsComponent* physics = entity ? entity->GetComponent<ZPhysicsComponent>() : nullptr)
        physics->OnContactCandidate(contact);
}

void ZSpatialComponent::AdjustSlideFactors(f32* horizontal, f32* vertical, bool fromVelocity)
{
    ZEntity* entity = GetOwner();
    ZPhysicsComponent* physics = entity ? entity->GetComponent<ZPhysicsComponent>() : nullptr;
    // Tests WasOnGround rather than OnGround because PreSweep clears OnGround before the sweep,
    // and contacts set it again only as they are handled.
    if (physics && !fromVelocity && physics->WasOnGround && !physics->OnSteep && vertical)
        *vertical = 0.0f;
}

void ZSpatialComponent::PostTick(f32 dt, u8 phase)
{
    // The phase is a bit mask and the component is registered for two phases; blending belongs
    // only to the late one, once the frame's fixed steps are done.
    if (phase & kPhaseLate)
        Interpolate(ZEntityHost::Get()->GetInterpolationFraction());
}

void ZSpatialComponent::ResetTransformHistory()
{
    Previous = Current;
    LastDrawn = Current;
    Drawn = Current;
}

void ZSpatialComponent::Interpolate(f32 alpha)
{
    // Must come before Drawn is overwritten, or the previous frame's state is lost.
    LastDrawn = Drawn;
    // Alpha 0 gives Previous and 1 gives Current; from x 10 to x 14, an alpha of 0.25 draws at 11.
    Drawn.Position = Lerp(Previous.Position, Current.Position, alpha);
    Drawn.Scale = Lerp(Previous.Scale, Current.Scale, alpha);
    Drawn.Velocity = Lerp(Previous.Velocity, Current.Velocity, alpha);
    Drawn.Acceleration = Lerp(Previous.Acceleration, Current.Acceleration, alpha);
    Drawn.Rotation = ZQuaternion::Slerp(alpha, Previous.Rotation, Current.Rotation);
}

ZMatrix4 ZSpatialComponent::MatrixAt(const ZVector3& position) const
{
    ZQuaternion rotation = Drawn.Rotation; // ToMatrix normalises its argument
    // With row vectors the leftmost matrix applies first, so scaling follows the entity's own axes
    // and translation is neither scaled nor rotated.
    const ZMatrix4 scaled = ZMatrix4::Multiply(ZMatrix4::MakeScale(Drawn.Scale), ZQuaternion::ToMatrix(rotation, true));
    return ZMatrix4::Multiply(scaled, ZMatrix4::MakeTranslation(position));
}

ZMatrix4 ZSpatialComponent::GetWorldMatrix() const
{
    return MatrixAt(Drawn.Position);
}

ZMatrix4 ZSpatialComponent::GetSpriteMatrix(f32 referenceX, f32 referenceY, f32 referenceZ) const
{
    const ZVector3& p = Drawn.Position;
    // Only the translation is snapped; rotation and scale stay interpolated, and Drawn itself is
    // not changed.
    return MatrixAt(ZVector3(SnapAxis(p.x, referenceX), SnapAxis(p.y, referenceY), SnapAxis(p.z, referenceZ)));
}
