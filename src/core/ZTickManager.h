// Objects updated in tick phases, and the manager that runs the phases.
//
// A ticking object derives from ZTickable (beside its entity or component
// base) and names the phases it takes part in when it is constructed; it is
// listed with the tick manager from then until its destructor. The main loop
// runs a phase at three points of every frame:
//
//   phase 1  once per frame, before the fixed steps (the frame's time step)
//   phase 2  once per fixed game step (the step length; 0 while paused)
//   phase 4  once per frame after the fixed steps (the game time step)
//
// A phase run calls Tick on every listed, non-paused object in ascending
// priority order, then PostTick on every listed, non-paused object. Objects
// of equal priority come in no defined order. Registrations and removals
// made while a phase runs are deferred: a new object waits on the pending
// list until the next start of each of its phases, and a removed object's
// slot is emptied at once (it is called no more) and dropped at the next
// start of that phase.
//
// The manager stores raw pointers and owns none of the objects. Main thread
// only.
#pragma once

#include "core/ZArray.h"
#include "core/ZMap.h"
#include "core/ZTypes.h"

class ZTickable
{
public:
    // Phase bits.
    static constexpr u8 kPhaseFrame = 1; // per frame, before the fixed steps
    static constexpr u8 kPhaseFixed = 2; // per fixed step
    static constexpr u8 kPhaseLate = 4;  // per frame, after the fixed steps

    // Stores the phase mask (any combination of the bits above; it does not
    // change afterwards) and registers the object for those phases.
    explicit ZTickable(u8 phaseMask);

    // Unregisters the object from every phase of its mask.
    virtual ~ZTickable();

    ZTickable(const ZTickable&) = delete;
    ZTickable& operator=(const ZTickable&) = delete;

    // dt in seconds; phase is the bit of the phase being run.
    virtual void Tick(f32 dt, u8 phase) = 0;
    virtual void PostTick(f32 dt, u8 phase) = 0;

    // Lower values tick earlier. Setting only stores the value: the new order
    // takes effect at the next sort of each phase.
    //
    // These four are the same for every ticking object; they are final so
    // that the manager's per-object tests compile to plain field reads.
    virtual i32 GetTickPriority() const final { return tickPriority; }
    virtual void SetTickPriority(i32 priority) final { tickPriority = priority; }

    // A paused object keeps its place and is skipped by both calls.
    virtual bool IsTickPaused() const final { return tickPaused; }
    virtual void SetTickPaused(bool paused) final { tickPaused = paused; }

    u8 GetTickPhases() const { return phaseMask; }

private:
    u8 phaseMask;
    i32 tickPriority = 0;
    bool tickPaused = false;
};

// The list of one phase. A null slot in `objects` marks an object removed
// while a phase ran; it is dropped at the next start of the phase.
struct ZTickGroup
{
    ZArray<ZTickable*> objects;
    ZArray<ZTickable*> pending;
};

class ZTickManager
{
public:
    // The manager, created with its three empty groups on first use.
    static ZTickManager* GetInstance();

    // The manager if it exists, without creating it.
    static ZTickManager* GetExisting() { return instance; }

    // Deletes the manager and its groups (engine shut-down). Objects still
    // listed are not touched; their destructors find no manager and do
    // nothing.
    static void DestroyInstance();

    // Lists the object in the group of every phase bit in the mask (on the
    // pending list while a phase runs). An object registered twice is listed
    // twice. Bits other than 1, 2 and 4 are ignored.
    void Register(ZTickable* object, u8 mask);

    // Removes one listing of the object, and one pending entry of it, from
    // the group of every phase bit in the mask. While a phase runs the slots
    // are only emptied. An object that is not listed changes nothing.
    void Unregister(ZTickable* object, u8 mask);

    // Runs one phase: ApplyPending, running flag set, SortGroups, RunTick,
    // RunPostTick, running flag cleared.
    void RunPhase(u8 phase, f32 dt);

    // The steps of a phase run. Each acts on the groups whose bit is set in
    // `phase`.
    void ApplyPending(u8 phase);   // drops emptied slots, appends pending objects
    void SortGroups(u8 phase);     // ascending priority
    void RunTick(f32 dt, u8 phase);
    void RunPostTick(f32 dt, u8 phase);

    // While set, Register and Unregister defer their changes. One flag for
    // all phases.
    void SetRunning(bool running) { this->running = running; }
    bool IsRunning() const { return running; }

    // The group of one phase bit (1, 2 or 4), or null.
    ZTickGroup* GetGroup(u32 phaseBit) const;

private:
    ZTickManager();
    ~ZTickManager();
    ZTickManager(const ZTickManager&) = delete;
    ZTickManager& operator=(const ZTickManager&) = delete;

    // Calls Tick (or PostTick) of every unpaused object of the phase's groups.
    template <bool post>
    void RunObjects(f32 dt, u8 phase);

    static ZTickManager* instance;

    ZMap<u32, ZTickGroup*> groups; // phase bit -> group, owned
    bool running = false;
};
