/*
 * Builds a table from localized keys to string sections, one entry per complete definition, and
 * answers look-ups from it.
 */
#include "components/ZLocProxyComponent.h"

void ZLocProxyComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    if (definition.IsNull())
        return;
    static const ZHashedString keyName("Key"), sectionName("Section"), textName("Text");
    const ZString* key = definition.FindValue(keyName);
    const ZString* section = definition.FindValue(sectionName);
    // An incomplete definition records nothing and leaves an earlier entry for the key as it was.
    if (!key || !section || !definition.FindValue(textName))
        return;
    sections.FindOrInsert(ZHashedString(key->GetText())) = ZHashedString(section->GetText());
}

void ZLocProxyComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("LocProxy");
    out = name;
}

ZHashedString ZLocProxyComponent::GetSection(ZHashedString key)
{
    if (const auto* entry = sections.Find(key))
        return entry->value;
    // The 0 entry is no lasting answer: a later Define of this key overwrites it through
    // FindOrInsert.
    sections.Insert(key, ZHashedString::FromValue(0));
    return ZHashedString::FromValue(0);
}
