/*
 * Marks entities for deletion, destroys them in a later pass and keeps the links between followers
 * and what they follow. RequestDelete only sets flags and hides the entity; ProcessPendingDeletes
 * then calls the followers' callbacks, undoes the links, and removes and destroys the entity. A
 * link is stored as a handle on both sides, and both lists are saved and read back under the same
 * keys.
 */
#include "entity/ZDeleteComponent.h"

#include "core/ZHashedString.h"
#include "entity/ZEngineComponentHooks.h"
#include "entity/ZEntity.h"

namespace
{
void HideEntity(ZEntity* entity)
{
    // The slot is null until a library fills it, and a component may have no owner; in either case
    // nothing is hidden.
    if (entity && EngineComponentHooks().setVisible)
        EngineComponentHooks().setVisible(entity, false);
}

void ReadLinks(const EZNode& node, const char* countKey, const char* entryFormat, ZArray<ZHandle>& out)
{
    i32 count = 0;
    ZStateValues::GetInt(node, ZHashedString(countKey), count);
    // Checked before the resize, so a damaged count cannot ask for a huge array. A count of 65536
    // is still accepted; a refused count leaves the list as it was.
    if (count <= 0 || count > ZDeleteComponent::kMaxSavedLinks)
        return;
    out.Resize(static_cast<u32>(count));
    for (i32 i = 0; i < count; ++i)
    {
        // Declared inside the loop so that no value carries over from the previous entry.
        ZHandle handle;
        ZStateValues::GetHandle(node, ZStateValues::IndexedKey(entryFormat, i), handle);
        out[static_cast<u32>(i)] = handle;
    }
}

void WriteLinks(EZNode& node, const char* countKey, const char* entryFormat, const ZArray<ZHandle>& links)
{
    ZStateValues::SetInt(node, ZHashedString(countKey), static_cast<i32>(links.Count()));
    for (u32 i = 0; i < links.Count(); ++i)
        ZStateValues::SetHandle(node, ZStateValues::IndexedKey(entryFormat, static_cast<i32>(i)), links[i]);
}

ZDeleteComponent* DeleteComponentOf(ZRTTIBase* object)
{
    return ComponentCast<ZDeleteComponent>(object);
}
} // namespace

void ZDeleteComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    static const ZHashedString deadKey("Dead");
    const ZString* dead = definition.FindValue(deadKey);
    // A saved permanent deletion is requested again on loading, so the entity is hidden at once
    // and the next pass destroys it.
    if (dead && dead->EqualsNoCase("true"))
        RequestDelete(true);
    ReadLinks(definition, "NumFollowers", "Followers[%d]", followers);
    ReadLinks(definition, "NumFollowed", "Followed[%d]", followed);
}

void ZDeleteComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Delete");
    out = name;
}

void ZDeleteComponent::SerializeState(EZNode& out)
{
    // A deletion that is not permanent leaves no mark, so loading this state does not repeat it.
    if (dead && permanent)
    {
        static const ZHashedString deadKey("Dead");
        out.SetValue(deadKey, "true");
    }
    WriteLinks(out, "NumFollowers", "Followers[%d]", followers);
    WriteLinks(out, "NumFollowed", "Followed[%d]", followed);
}

void ZDeleteComponent::RequestDelete(bool makePermanent)
{
    dead = true;
    // The last request decides: true followed by false leaves the deletion not permanent.
    permanent = makePermanent;
    HideEntity(GetOwner());
}

void ZDeleteComponent::AddFollower(ZEntity* watcher)
{
    ZDeleteComponent* watcherDelete = DeleteComponentOf(watcher);
    // The callback must be set before this call; setting it later does not create the link.
    if (!watcherDelete || !watcherDelete->followedDeleted)
        return;
    // Both sides are written so that either entity can find the other when it is deleted. Repeated
    // calls are not filtered: a pair added twice has two entries on each side.
    followers.Add(ZHandle::FromObject(watcher));
    watcherDelete->followed.Add(ZHandle::FromObject(GetOwner()));
}

void ZDeleteComponent::RemoveFollower(ZEntity* entity)
{
    ZHandleTable* table = ZHandleTable::GetInstance();
    for (u32 i = 0; i < followers.Count(); ++i)
    {
        if (table->Resolve(followers[i]) == entity)
        {
            // Removes one entry per call; a pair linked twice is cleared by two calls, one for
            // each followed entry.
            followers.RemoveAt(i);
            return;
        }
    }
}

void ZDeleteComponent::ProcessPendingDeletes(ZArray<ZEntity*>& entities)
{
    ZHandleTable* table = ZHandleTable::GetInstance();
    // No step in the loop header: after a removal the next entity has moved to index i, and
    // stepping would skip it.
    for (u32 i = 0; i < entities.Count();)
    {
        ZEntity* entity = entities[i];
        ZDeleteComponent* del = entity ? entity->GetComponent<ZDeleteComponent>() : nullptr;
        if (!del || !del->dead)
        {
            ++i;
            continue;
        }
        // Copies: a callback may change the lists it is reached through.
        const ZArray<ZHandle> followers = del->followers;
        for (const ZHandle& handle : followers)
        {
            // Resolved at each turn, not beforehand, because an earlier callback may have
            // destroyed this follower.
            ZRTTIBase* follower = table->Resolve(handle);
            ZDeleteComponent* followerDelete = DeleteComponentOf(follower);
            // The callback is not part of the saved state, so a link read from a save may lead to
            // a component that has none set.
            if (followerDelete && followerDelete->followedDeleted && followerDelete->GetOwner())
                followerDelete->followedDeleted(followerDelete->GetOwner(), entity);
        }
        const ZArray<ZHandle> followed = del->followed;
        // Must come before Destroy, because RemoveFollower finds the entry by resolving its handle
        // to this entity.
        for (const ZHandle& handle : followed)
        {
            if (ZDeleteComponent* followedDelete = DeleteComponentOf(table->Resolve(handle)))
                followedDelete->RemoveFollower(entity);
        }
        // A callback may have reordered the list; find the entity again.
        u32 index = i;
        if (index >= entities.Count() || entities[index] != entity)
        {
            index = entities.Count();
            for (u32 j = 0; j < entities.Count(); ++j)
                if (entities[j] == entity)
                    index = j;
        }
        // If a callback has already taken the entity off the list, nothing is removed here, but
        // the entity is still destroyed.
        if (index < entities.Count())
        {
            entities[index] = nullptr;
            entities.RemoveAt(index);
        }
        // Destroyed last, after it has left the list, so that the list does not keep a pointer to
        // a freed entity.
        ZEntity::Destroy(entity);
    }
}
