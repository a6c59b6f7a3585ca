/*
 * Holds one process-wide, two-level map from alias and name to a glyph set, created on the first
 * GetInstance. Sets that go away have their entries nulled, and Find answers null for these just
 * as for unknown names.
 */
#include "render/ZGlyphSetRegistry.h"

// Registry.

namespace
{
ZGlyphSetRegistry* s_registry = nullptr;
}

ZGlyphSetRegistry* ZGlyphSetRegistry::GetInstance()
{
    if (!s_registry)
        s_registry = new ZGlyphSetRegistry();
    return s_registry;
}

ZGlyphSetRegistry* ZGlyphSetRegistry::GetExisting()
{
    return s_registry;
}

void ZGlyphSetRegistry::DestroyInstance()
{
    ZGlyphSetRegistry* doomed = s_registry;
    // Cleared before the delete, so GetExisting answers null while the registry is being
    // destroyed.
    s_registry = nullptr;
    delete doomed;
}

ZGlyphSetRegistry::~ZGlyphSetRegistry()
{
    glyphSets.DeleteAll();
}

void ZGlyphSetRegistry::Register(ZHashedString alias, ZHashedString name, ZGlyphSet* set)
{
    // A reference to the stored pointer, so the assignment below puts the new inner map into the
    // outer one.
    ZMap<ZHashedString, ZGlyphSet*>*& inner = glyphSets.FindOrInsert(alias);
    if (!inner)
        inner = new ZMap<ZHashedString, ZGlyphSet*>();
    inner->Insert(name, set);
}

ZGlyphSet* ZGlyphSetRegistry::Find(ZHashedString alias, ZHashedString name) const
{
    const auto* outer = glyphSets.FindNode(alias);
    if (!outer || !outer->value)
        return nullptr;
    const auto* inner = outer->value->FindNode(name);
    return inner ? inner->value : nullptr;
}

void ZGlyphSetRegistry::Unregister(ZGlyphSet* set)
{
    for (auto it = glyphSets.Begin(); it.IsValid(); it.Next())
    {
        ZMap<ZHashedString, ZGlyphSet*>* inner = it.Value();
        if (!inner)
            continue;
        for (auto in = inner->Begin(); in.IsValid(); in.Next())
            if (in.Value() == set)
                in.Value() = nullptr;
    }
}

ZHashedString ZGlyphSetRegistry::ResolveAlias(ZHashedString alias) const
{
    const auto* node = aliasOverrides.FindNode(alias);
    // Only one step is followed: with A to B and B to C, A resolves to B.
    return (node && !node->value.IsNull()) ? node->value : alias;
}
