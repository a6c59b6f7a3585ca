// The cinematic manager: the registry of running cinematics and screen
// transitions, each under a hashed name and a priority.
//
// A pushed transition with a duration begins and joins the running list
// (sorted by ascending priority); one without a duration begins and ends at
// once. The manager updates its entries every frame or every fixed step,
// ends and deletes those that say they are finished, refuses a second entry
// of a running name, and answers whether a running entry holds back
// blockable input. Pushes made while it walks its list wait until the walk
// ends. Every transition handed to it belongs to it from the push on: a
// refused one is deleted.
//
// Main thread only.
#pragma once

#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZTypes.h"

class ZTransition;

struct ZCinematicRecord
{
    ZTransition* transition = nullptr;
    ZHashedString name;
    i32 priority = 0;
};

class ZCinematicMgr
{
public:
    static ZCinematicMgr* GetInstance();
    static ZCinematicMgr* GetExisting();
    // Deletes the manager: every entry it started is ended and deleted.
    static void DestroyInstance();

    ~ZCinematicMgr();

    // The empty name and a negative priority take the transition's own.
    void Push(ZTransition* transition, ZHashedString name, i32 priority);
    // Ends and deletes the first running entry of that name.
    void Remove(ZHashedString name);
    // End and delete every running entry, and whatever those ends push.
    void Clear();
    void DeleteAll();
    bool IsBlockingInput() const;
    bool Contains(ZHashedString name) const;
    // Update the entries of the per-frame kind (real clock) or of the
    // fixed-step kind (game clock).
    void UpdateFrame();
    void UpdateStep();

    ZArray<ZCinematicRecord*> running;
    ZArray<ZCinematicRecord> pending;
    bool busy = false;

    // How often a clear repeats while ending entries pushes new ones.
    static constexpr u32 kMaxClearPasses = 16;

private:
    ZCinematicMgr() = default;
    ZCinematicMgr(const ZCinematicMgr&) = delete;
    ZCinematicMgr& operator=(const ZCinematicMgr&) = delete;

    void Walk(bool fixedStep, f32 time, f32 dt);
    void ApplyPending();
    void EndAll();
};
