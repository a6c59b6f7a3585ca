/*
 * Answers an animation's questions about what a throw or drop spawns, at what speed and at what
 * cost. Define and SetNextEntity fill the component's fields; OnEntityLoaded then hooks three
 * static functions onto the animation component, and these get back to the fields through the
 * entity pointer they are handed. Each answer reads the fields afresh, so a change shows at the
 * next question. The answers go out through the pointer arguments, and the return value is false
 * in every case.
 */
#include "game/world/AttachmentInformantComponent.h"

#include <cstdio>

#include "components/ZAnimComponent.h"
#include "components/ZFacingComponent.h"
#include "entity/ZEntity.h"
#include "game/world/EquipmentComponent.h"
#include "physics/ZSpatialComponent.h"

namespace
{
struct InformantNames
{
    ZHashedString nextEnt{"NextEnt"};
    ZHashedString cost{"Cost"};
    ZHashedString name{"Name"};
    ZHashedString nextEntity{"NextEntity"};
    ZHashedString nextVelocity{"NextVelocity"};
    ZHashedString throwName{"Throw"};
    ZHashedString initialVelocity{"InitialVelocity"};
    ZHashedString inherit{"Inherit"};
    ZHashedString vector{"Vector"};
    // Indexed by Mode, so the order must stay Normal 0, Upwards 1, Drop 2.
    ZHashedString modes[3] = {ZHashedString("Normal"), ZHashedString("Upwards"), ZHashedString("Drop")};
    ZHashedString throwSeq{"Throw"};
    ZHashedString dropSeq{"Drop"};
};

const InformantNames& N()
{
    static const InformantNames names;
    return names;
}

// The pointer must really be a ZEntity: the cast from void* checks nothing. Null gives null.
AttachmentInformantComponent* InformantOf(void* entity)
{
    return entity ? ComponentCast<AttachmentInformantComponent>(static_cast<ZEntity*>(entity)) : nullptr;
}
} // namespace

void AttachmentInformantComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("AttachmentInformant");
    out = name;
}

void AttachmentInformantComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    const InformantNames& n = N();
    if (const ZString* next = definition.FindValue(n.nextEnt))
        SetNextEntity(*next, ZHandle(), kNormal);
    // Of several Cost children, the last one with both values wins.
    for (const EZNode& child : definition.GetChildren())
    {
        if (child.GetName() != n.cost)
            continue;
        const ZString* name = child.FindValue(n.name);
        const ZString* amount = child.FindValue(n.cost);
        if (!name || !amount)
            continue;
        // An empty name becomes the null name, which GetCost takes as no cost.
        costName = name->IsEmpty() ? ZHashedString() : ZHashedString(name->GetText());
        costAmount = amount->ToInt();
    }
    // Read after NextEnt, so that saved values replace the name and velocity SetNextEntity has
    // just worked out.
    if (const ZString* next = definition.FindValue(n.nextEntity))
        nextEntity = *next;
    if (const ZString* velocity = definition.FindValue(n.nextVelocity))
    {
        f32 x = 0.0f, y = 0.0f, z = 0.0f;
        // All three numbers must parse; "10 20" leaves nextVelocity as it was.
        if (std::sscanf(velocity->GetText() ? velocity->GetText() : "", "%f %f %f", &x, &y, &z) == 3)
            nextVelocity = ZVector3(x, y, z);
    }
}

void AttachmentInformantComponent::SerializeState(EZNode& out)
{
    const InformantNames& n = N();
    out.SetValue(n.nextEntity, nextEntity.GetText() ? nextEntity.GetText() : "");
    char text[128];
    std::snprintf(text, sizeof text, "%f %f %f", nextVelocity.x, nextVelocity.y, nextVelocity.z);
    out.SetValue(n.nextVelocity, text);
}

void AttachmentInformantComponent::OnEntityLoaded()
{
    ZAnimComponent* anim = ComponentCast<ZAnimComponent>(this);
    if (!anim)
        return;
    anim->TemplateQuery.function = &GetNextEntityName;
    anim->VelocityQuery.function = &GetNextEntityVelocity;
    anim->CostQuery.function = &GetCost;
}

void AttachmentInformantComponent::SetNextEntity(const ZString& name, ZHandle, i32 mode)
{
    const InformantNames& n = N();
    nextEntity = name;
    ZVector3 pending;
    const EZNode& initial =
        EquipmentComponent::ItemDefinition(name).FindChild(0, n.throwName).FindChild(0, n.initialVelocity);
    if (!initial.IsNull())
    {
        const ZString* share = initial.FindValue(n.inherit);
        inherit = share ? share->ToFloat() : 0.0f;
        // The range test guards the modes array; any other mode launches with the default vector.
        if (mode >= kNormal && mode <= kDrop)
            pending = ZDefinedComponent::ReadVector(initial.FindChild(0, n.modes[mode]).FindChild(0, n.vector));
    }
    nextVelocity = pending;
}

bool AttachmentInformantComponent::IsThrowingOrDropping(ZRTTIBase* object)
{
    ZAnimComponent* anim = ComponentCast<ZAnimComponent>(object);
    return anim && (anim->IsSequencePlaying(N().throwSeq) || anim->IsSequencePlaying(N().dropSeq));
}

bool AttachmentInformantComponent::GetNextEntityName(void* entity, void*, void* text, void*, void*)
{
    if (!text)
        return false;
    // Without an informant the text is emptied, so the caller does not go on with an old name.
    AttachmentInformantComponent* informant = InformantOf(entity);
    *static_cast<ZString*>(text) = informant ? informant->nextEntity : ZString();
    return false;
}

bool AttachmentInformantComponent::GetNextEntityVelocity(void* entity, void*, void* velocity, void*, void*)
{
    if (!velocity)
        return false;
    ZVector3& out = *static_cast<ZVector3*>(velocity);
    AttachmentInformantComponent* informant = InformantOf(entity);
    if (!informant)
    {
        out = ZVector3();
        return false;
    }
    ZVector3 launch = informant->nextVelocity;
    // Scaled before the thrower's velocity is added, so that facing turns only the item's own
    // vector. With nextVelocity.x 100, scale.x -1, inherit 0.5 and a thrower moving at 40, the
    // launch is -100 + 20 = -80.
    if (ZFacingComponent* facing = ComponentCast<ZFacingComponent>(informant))
    {
        const ZVector3 scale = facing->FacingToScale();
        launch = ZVector3(launch.x * scale.x, launch.y * scale.y, launch.z * scale.z);
    }
    if (ZSpatialComponent* spatial = ComponentCast<ZSpatialComponent>(informant))
        launch = launch + spatial->Current.Velocity * informant->inherit;
    out = launch;
    return false;
}

bool AttachmentInformantComponent::GetCost(void* entity, void*, void* name, void* amount, void*)
{
    AttachmentInformantComponent* informant = InformantOf(entity);
    // With no cost set, both outputs keep what the caller put there.
    if (!informant || informant->costName.IsNull() || !name || !amount)
        return false;
    *static_cast<ZHashedString*>(name) = informant->costName;
    *static_cast<f32*>(amount) = static_cast<f32>(informant->costAmount);
    return false;
}
