// Keeps every data-definition file (.zdd) the system has asked for as a
// data-node tree, so that each file is read from its stream source once per
// run. Callers receive the one shared tree and copy what they keep.
//
// Main thread only.
#pragma once

#include "core/EZNode.h"
#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZTypes.h"

class ZDataFileCache
{
public:
    static ZDataFileCache* GetInstance();
    // Frees every cached tree and the singleton (shut-down, tests).
    static void DestroyInstance();

    // The cached tree of the file, loading it on first request; the shared
    // null node (EZNode::GetNullNode) for the null identifier, for a file
    // that no stream source holds (nothing is cached, so a later request
    // looks again) and for a damaged file (remembered, so it is read and
    // logged once). Every request first asks the stream sources whether
    // they hold the file. The tree stays valid until shut-down.
    const EZNode* GetOrLoad(ZHashedString fileName);

    u32 GetCachedCount() const { return trees.Count(); }

    // The name table: short names by which data asks for a definition file
    // (animation frames name the entities they create this way). Entering
    // an alias again replaces its file; the empty hashed string is never
    // entered. Campaigns fill the table as they load.
    void AddName(ZHashedString alias, ZHashedString fileName);
    // The file entered for the alias, or the empty hashed string.
    ZHashedString FindName(ZHashedString alias) const;
    void ClearNames() { names.Clear(); }

private:
    ZDataFileCache() = default;
    ~ZDataFileCache();

    // Keyed by the file name's identifier, so names that differ only in the
    // case of A-Z share one entry. A damaged file is kept as a copy of the
    // null node.
    ZMap<ZHashedString, EZNode> trees;
    ZMap<ZHashedString, ZHashedString> names;
};
