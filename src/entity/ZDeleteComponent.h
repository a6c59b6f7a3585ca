// The delete component: deferred, possibly permanent deletion of its
// entity, and the links between entities whose lives are bound.
//
// A deletion request marks the component dead and hides the entity at
// once; the base game's deletion pass destroys it at the end of the next
// fixed step. A permanent request goes into the saved state ("Dead" =
// "true"), so the entity is not created again.
//
// An entity can follow another: it is told (through its own delete
// component's followed-deleted callback) when the other one is deleted.
// The followed entity keeps its followers; the follower keeps what it
// follows, so that its own deletion takes it off their lists.
//
// Saved form: attribute "Dead" = "true" (dead and permanent only), typed
// values "NumFollowers", "Followers[i]", "NumFollowed", "Followed[i]"
// (GUIDs, "%08x").
#pragma once

#include "core/EZNode.h"
#include "core/ZArray.h"
#include "core/ZHandle.h"
#include "core/ZTypes.h"
#include "entity/ZSerialComponent.h"

class ZEntity;

class ZDeleteComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZDeleteComponent, ZSerialComponent)

public:
    // (the follower's entity, the deleted entity); the result is not used.
    typedef bool (*FollowedDeletedCallback)(ZEntity* follower, ZEntity* deleted);

    // Saved lists longer than this are damaged and read as empty.
    static constexpr i32 kMaxSavedLinks = 65536;

    ZDeleteComponent() = default;
    ~ZDeleteComponent() override = default;

    // Events; "Dead" = "true" (any case) requests a permanent deletion;
    // the follower lists from saved state.
    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override;

    // Marks the entity dead (permanent as given) and hides its renderable
    // component.
    void RequestDelete(bool permanent);

    // Called on the delete component of the entity to be watched: when the
    // watcher has a delete component with a callback, links the two.
    void AddFollower(ZEntity* watcher);

    // The deferred deletion pass over the base game's entity list: every
    // listed entity whose delete component is dead tells its followers,
    // leaves the lists of what it follows, is destroyed and leaves the
    // list (the walk stays at the same index).
    static void ProcessPendingDeletes(ZArray<ZEntity*>& entities);

    bool IsDead() const { return dead; }
    bool IsPermanent() const { return permanent; }
    bool IsPermanentlyDead() const { return dead && permanent; }

    void SetFollowedDeletedCallback(FollowedDeletedCallback callback) { followedDeleted = callback; }
    FollowedDeletedCallback GetFollowedDeletedCallback() const { return followedDeleted; }
    const ZArray<ZHandle>& GetFollowers() const { return followers; }
    const ZArray<ZHandle>& GetFollowed() const { return followed; }

private:
    // Removes the first follower that resolves to the entity.
    void RemoveFollower(ZEntity* entity);

    FollowedDeletedCallback followedDeleted = nullptr;
    ZArray<ZHandle> followers;
    ZArray<ZHandle> followed;
    bool dead = false;
    bool permanent = false;
};
