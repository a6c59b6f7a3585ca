// The glyph-set registry: which glyph set draws a family's inline images.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZTypes.h"

class ZGlyphSet;

// Process-wide: family alias -> (set name -> glyph set), and the overrides
// of the GlyphSet setting (family alias -> alias drawn in its place). The
// registry points at the sets; their owner deletes them.
class ZGlyphSetRegistry
{
public:
    static ZGlyphSetRegistry* GetInstance();
    static ZGlyphSetRegistry* GetExisting();
    static void DestroyInstance();

    // Enters (or replaces) the set under alias and name.
    void Register(ZHashedString alias, ZHashedString name, ZGlyphSet* set);
    ZGlyphSet* Find(ZHashedString alias, ZHashedString name) const;
    // Drops every entry that points at the set (a set going away).
    void Unregister(ZGlyphSet* set);
    // The alias drawn in place of this one (itself without an override).
    ZHashedString ResolveAlias(ZHashedString alias) const;

    ZMap<ZHashedString, ZMap<ZHashedString, ZGlyphSet*>*> glyphSets;
    ZMap<ZHashedString, ZHashedString> aliasOverrides;

private:
    ZGlyphSetRegistry() = default;
    ~ZGlyphSetRegistry();
};
