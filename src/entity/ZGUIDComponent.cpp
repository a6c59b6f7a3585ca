/*
 * Turns the definition's text into a GUID once the base class has handled the node.
 */
#include "entity/ZGUIDComponent.h"

#include "core/ZStringUtil.h"
#include "entity/ZSaveData.h"

void ZGUIDComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    if (definition.IsNull())
        return;
    static const ZHashedString key("GUID");
    const ZString* text = definition.FindValue(key);
    if (!text)
        return;
    if (text->EqualsNoCase("assign"))
    {
        // Defining again with "assign" must not change an identity already drawn or set.
        if (guid == kNoGUID)
            guid = ZSaveData::GetInstance()->AllocateGUID();
        return;
    }
    guid = ZStringUtil::ParseHex(text->GetText());
}
