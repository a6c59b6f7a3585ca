// Objects that cache results depending on the current language.
//
// Every live instance of a class derived from ZRegisteredInstance is listed,
// in order of registration, in one engine-wide list; when the language
// changes, the language menu walks the list from the first entry to the
// current count and calls Invalidate on each, and the instance drops what it
// cached. The list does not own the instances. Main thread only.
#pragma once

#include "core/ZArray.h"

class ZRegisteredInstance;

// The engine-wide list of registered instances.
class ZRegisteredInstanceList
{
public:
    virtual ~ZRegisteredInstanceList() = default;

    ZArray<ZRegisteredInstance*> instances;
};

class ZRegisteredInstance
{
public:
    // Appends the new instance to the end of the list.
    ZRegisteredInstance();
    ZRegisteredInstance(const ZRegisteredInstance&);
    ZRegisteredInstance& operator=(const ZRegisteredInstance&) = default;

    // Removes the first list entry that is this instance.
    virtual ~ZRegisteredInstance();

    // Drops whatever the instance cached.
    virtual void Invalidate() = 0;

    // The list, made when it does not exist yet.
    static ZRegisteredInstanceList* GetInstanceList();

    // True while the list exists (it is made on first use).
    static bool HasInstanceList();

    // Deletes the list (engine shut-down) without touching the instances
    // still listed.
    static void DestroyInstanceList();
};
