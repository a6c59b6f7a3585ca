/*
 * Serves parsed data trees from a map owned by one lazily created instance. A request passes the
 * null check, the stream search and the map before anything is loaded. Aliases live in a separate
 * map, and looking one up loads nothing.
 */
#include "core/ZDataFileCache.h"

#include "core/ZStreamMgr.h"

namespace
{
ZDataFileCache* s_instance = nullptr;
}

ZDataFileCache* ZDataFileCache::GetInstance()
{
    if (!s_instance)
        s_instance = new ZDataFileCache();
    return s_instance;
}

void ZDataFileCache::DestroyInstance()
{
    delete s_instance;
    // Without this, the next GetInstance would return the freed object instead of building a new
    // one.
    s_instance = nullptr;
}

ZDataFileCache::~ZDataFileCache()
{
    trees.Clear();
}

const EZNode* ZDataFileCache::GetOrLoad(ZHashedString fileName)
{
    if (fileName.IsNull())
        return &EZNode::GetNullNode();

    // The search comes first on every request, cached or not.
    const char* text = fileName.GetString();
    if (!text || ZStreamMgr::GetInstance()->FindSource(text, false) < 0)
        return &EZNode::GetNullNode();

    if (const auto* cached = trees.FindNode(fileName))
        return cached->value.IsNull() ? &EZNode::GetNullNode() : &cached->value;

    EZNode& tree = trees.FindOrInsert(fileName);
    if (!tree.LoadFile(text))
    {
        // Overwrites whatever the failed load left, so the next lookup finds a null value and
        // skips loading.
        tree = EZNode::GetNullNode();
        return &EZNode::GetNullNode();
    }
    return &tree;
}

void ZDataFileCache::AddName(ZHashedString alias, ZHashedString fileName)
{
    if (alias.IsNull())
        return;
    names.Insert(alias, fileName);
}

ZHashedString ZDataFileCache::FindName(ZHashedString alias) const
{
    const auto* node = names.FindNode(alias);
    return node ? node->value : ZHashedString();
}
