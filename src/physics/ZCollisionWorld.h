// The registry of every live collision object.
//
// Collision objects enter it when they are constructed and leave it when
// they are destroyed, keeping the order of registration; the queries use it
// as their candidate list. It also holds the skin distance (margin) by
// which bounds are widened and sweeps back off. Created on first use,
// deleted at engine shut-down. Main thread only.
#pragma once

#include "core/ZArray.h"
#include "core/ZTypes.h"

class ZCollisionInterface;

class ZCollisionWorld
{
public:
    static ZCollisionWorld* GetInstance();
    // The registry if it exists, without creating it.
    static ZCollisionWorld* GetExisting() { return instance; }
    // Deletes the registry. Objects still alive are not touched; they leave
    // no registry when destroyed.
    static void DestroyInstance();

    // The margin of the registry (created when missing).
    static f32 GetMargin() { return GetInstance()->Margin; }
    // How far a mover may lie behind a surface and still be stopped by it,
    // and how deep it may reach into a solid interior before it is pushed
    // out: twice the margin, so that a body that fits a gap exactly, the
    // margin off one side, is still held by the other side.
    static f32 GetSkin() { return 2.0f * GetMargin(); }

    // Appends the object unless it is listed already.
    void Register(ZCollisionInterface* object);
    // Removes the object, keeping the order of the others.
    void Unregister(ZCollisionInterface* object);
    // The same for the list of objects with a solid interior.
    void RegisterInterior(ZCollisionInterface* object);
    void UnregisterInterior(ZCollisionInterface* object);

    ZArray<ZCollisionInterface*> Instances;
    // The objects, among the instances, with a solid interior that a sweep
    // can leave a mover inside (ZCollisionInterface::PushOut): the world's
    // tiles, which list themselves here too from construction to
    // destruction. The spatial move asks them alone after every sweep.
    ZArray<ZCollisionInterface*> Interiors;
    f32 Margin = 0.015f;

private:
    ZCollisionWorld() = default;
    ZCollisionWorld(const ZCollisionWorld&) = delete;
    ZCollisionWorld& operator=(const ZCollisionWorld&) = delete;

    static ZCollisionWorld* instance;
};
