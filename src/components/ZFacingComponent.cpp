/*
 * Turns a facing word from a definition or saved state into an integer code and back, and derives
 * from that code a unit direction, a mirroring scale and the test whether the player is ahead. One
 * word table serves both reading and writing and is indexed by the code, so its order must match
 * the enum's.
 */
#include "components/ZFacingComponent.h"

#include "entity/ZEntity.h"
#include "entity/ZEntityHost.h"
#include "physics/ZSpatialComponent.h"

namespace
{
const char* const kWords[] = {nullptr, "left", "right", "up", "down"};

const ZHashedString& FacingKey()
{
    static const ZHashedString key("Facing");
    return key;
}
} // namespace

void ZFacingComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    const ZString* text = definition.FindValue(FacingKey());
    if (!text)
        return;
    // The search starts at kLeft because the entry for kNone is null and cannot be compared.
    for (i32 code = kLeft; code <= kDown; ++code)
    {
        if (text->EqualsNoCase(kWords[code]))
        {
            facing = code;
            return;
        }
    }
}

void ZFacingComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Facing");
    out = name;
}

void ZFacingComponent::SerializeState(EZNode& out)
{
    // The range check keeps the null entry and codes outside the table from being written as a
    // word.
    if (facing >= kLeft && facing <= kDown)
        out.SetValue(FacingKey(), kWords[facing]);
}

ZVector3 ZFacingComponent::GetDirection() const
{
    switch (facing)
    {
    case kLeft: return ZVector3(-1.0f, 0.0f, 0.0f);
    case kRight: return ZVector3(1.0f, 0.0f, 0.0f);
    case kUp: return ZVector3(0.0f, -1.0f, 0.0f);
    case kDown: return ZVector3(0.0f, 1.0f, 0.0f);
    default: return ZVector3();
    }
}

ZVector3 ZFacingComponent::FacingToScale() const
{
    return facing == kLeft ? ZVector3(-1.0f, 1.0f, 1.0f) : ZVector3(1.0f, 1.0f, 1.0f);
}

bool IsFacingPlayer(ZRTTIBase* object)
{
    ZFacingComponent* facing = ComponentCast<ZFacingComponent>(object);
    ZSpatialComponent* spatial = ComponentCast<ZSpatialComponent>(object);
    ZRTTIBase* player = ZHandleTable::GetInstance()->Resolve(ZEntityHost::Get()->GetPlayerHandle());
    ZSpatialComponent* playerSpatial = ComponentCast<ZSpatialComponent>(player);
    if (!facing || !spatial || !playerSpatial)
        return false;
    const ZVector3 toPlayer = playerSpatial->Current.Position - spatial->Current.Position;
    // The way to the player is not normalized, as the sign alone decides: facing left, a player 5
    // units to the left gives -1 * -5 = 5, true, and one 5 units to the right gives -5, false.
    return ZVector3::Dot(facing->GetDirection(), toPlayer) >= 0.0f;
}
