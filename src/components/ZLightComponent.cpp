/*
 * Keeps the manager's list of raw light pointers in step with the lights' own lifetimes, looking
 * the manager up by name at both ends.
 */
#include "components/ZLightComponent.h"

#include "entity/ZEntityHost.h"

ZLightMgr* ZLightMgr::Find()
{
    static const ZHashedString name("Light Manager");
    return DynamicCast<ZLightMgr>(ZEntityHost::Get()->FindNamedEntity(name));
}

ZLightComponent::ZLightComponent()
{
    if (ZLightMgr* manager = ZLightMgr::Find())
        manager->Lights.AddUnique(this);
}

ZLightComponent::~ZLightComponent()
{
    ZLightMgr* manager = ZLightMgr::Find();
    if (!manager)
        return;
    ZArray<ZLightComponent*>& lights = manager->Lights;
    for (u32 i = 0; i < lights.Count(); ++i)
    {
        if (lights[i] == this)
        {
            lights.RemoveAt(i);
            // One removal is enough, because AddUnique let this light in only once.
            break;
        }
    }
}

void ZLightComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Light");
    out = name;
}
