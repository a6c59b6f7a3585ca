/*
 * Starts transitions, steps them from one sorted list and ends them, with the busy flag deciding
 * what may change that list. While busy is set, Push parks its record in pending, and Remove and
 * EndAll just mark entries as finished. When the flag drops, ApplyPending sends the parked records
 * through Push again. A record leaves the running list before its End is called, so code run from
 * End no longer finds it there. UpdateFrame and UpdateStep each step one kind of entry, so both
 * have to be called for both kinds to advance.
 */
#include "ui/ZCinematicMgr.h"

#include "core/ZLog.h"
#include "core/ZTempString.h"
#include "game/ZBaseGame.h"
#include "ui/ZTransition.h"

namespace
{
ZCinematicMgr* gInstance = nullptr;

const char* TextOf(ZHashedString id)
{
    const char* text = id.GetString();
    return text ? text : "";
}

// The record must already be out of the running list. Callers hold busy meanwhile, so that pushes
// made by End wait.
void EndAndDelete(ZCinematicRecord* record)
{
    record->transition->End();
    delete record->transition;
    delete record;
}
}  // namespace

ZCinematicMgr* ZCinematicMgr::GetInstance()
{
    if (!gInstance)
        gInstance = new ZCinematicMgr();
    return gInstance;
}

ZCinematicMgr* ZCinematicMgr::GetExisting()
{
    return gInstance;
}

void ZCinematicMgr::DestroyInstance()
{
    // The pointer is still set while the destructor runs, so a GetInstance call from an ending
    // transition gets this manager and does not create a second one.
    delete gInstance;
    gInstance = nullptr;
}

ZCinematicMgr::~ZCinematicMgr()
{
    DeleteAll();
}

void ZCinematicMgr::Push(ZTransition* transition, ZHashedString name, i32 priority)
{
    // Parked unchecked: a null transition or a duplicate name is judged when ApplyPending pushes
    // the record again, by which time the entry that held the name may be gone.
    if (busy)
    {
        ZCinematicRecord record;
        record.transition = transition;
        record.name = name;
        record.priority = priority;
        pending.Add(record);
        return;
    }
    if (!transition)
        return;
    if (name.IsNull())
        name = transition->name;
    if (priority < 0)
        priority = transition->order;
    if (name.IsNull() || Contains(name))
    {
        // The manager owns what it is handed, refused or not.
        if (name.IsNull())
            ZLog::LogLine("ZCinematicMgr: a cinematic without a name was not run.");
        else
            ZLog::LogLine(ZTempString::Format("ZCinematicMgr: \"%s\" is running already.", TextOf(name)));
        delete transition;
        return;
    }
    // Asked before Begin and remembered, as it decides who deletes the transition: the list for a
    // kept one, this call for the other.
    const bool keep = transition->HasDuration();
    if (keep)
    {
        // After the entries of lower or equal priority.
        ZCinematicRecord* record = new ZCinematicRecord();
        record->transition = transition;
        record->name = name;
        record->priority = priority;
        // With priorities 1, 3, 3, 5 and a new 3, the index goes from 4 down to 3 and the list
        // becomes 1, 3, 3, 3, 5 with the new entry last among its equals.
        u32 at = running.Count();
        while (at > 0 && running[at - 1]->priority > priority)
            --at;
        // The add just makes room. The entries behind the place then move up one, from the back so
        // that none is overwritten before it is copied.
        running.Add(record);
        for (u32 i = running.Count() - 1; i > at; --i)
            running[i] = running[i - 1];
        running[at] = record;
    }
    // The entry is registered before it begins, so Begin already finds its own name running. Busy
    // is clear here, so a push made by Begin runs at once.
    transition->Begin();
    if (!keep)
    {
        transition->End();
        delete transition;
    }
}

void ZCinematicMgr::Remove(ZHashedString name)
{
    for (u32 i = 0; i < running.Count(); ++i)
    {
        ZCinematicRecord* record = running[i];
        if (record->name != name)
            continue;
        if (busy)
        {
            // Inside a walk: the walk of its kind ends and deletes it.
            record->transition->finished = true;
            return;
        }
        // Holds back what End pushes until the record is deleted; a push of the same name is then
        // accepted.
        busy = true;
        running.RemoveAt(i);
        EndAndDelete(record);
        busy = false;
        ApplyPending();
        return;
    }
}

void ZCinematicMgr::EndAll()
{
    if (busy)
    {
        // Inside a walk: every entry is ended by the walk of its kind.
        for (ZCinematicRecord* record : running)
            record->transition->finished = true;
        return;
    }
    // The records leave the list before they end, and what their ends push
    // is started and ended in turn, so that nothing the manager started
    // outlives the clear.
    u32 pass = 0;
    // If each end pushes one more cinematic, sixteen passes run and the last one pushed is still
    // there for the fallback below.
    while ((running.Count() > 0 || pending.Count() > 0) && pass++ < kMaxClearPasses)
    {
        busy = true;
        ZArray<ZCinematicRecord*> taken;
        taken.Assign(running);
        running.Clear();
        for (ZCinematicRecord* record : taken)
            EndAndDelete(record);
        busy = false;
        ApplyPending();
    }
    if (running.Count() > 0 || pending.Count() > 0)
    {
        ZLog::LogLine("ZCinematicMgr: cinematics kept starting others while being cleared; deleted unfinished.");
        for (ZCinematicRecord* record : running)
        {
            // Deleted without End, since End is what kept pushing new entries.
            delete record->transition;
            delete record;
        }
        running.Clear();
        for (const ZCinematicRecord& record : pending)
            delete record.transition;
        pending.Clear();
    }
}

void ZCinematicMgr::Clear()
{
    EndAll();
}

void ZCinematicMgr::DeleteAll()
{
    EndAll();
}

bool ZCinematicMgr::IsBlockingInput() const
{
    for (const ZCinematicRecord* record : running)
        if (record->transition->blocksInput)
            return true;
    return false;
}

bool ZCinematicMgr::Contains(ZHashedString name) const
{
    for (const ZCinematicRecord* record : running)
        if (record->name == name)
            return true;
    return false;
}

void ZCinematicMgr::UpdateFrame()
{
    const ZBaseGame* game = ZBaseGame::GetExistingGame();
    // Without a game the entries are still updated, with a time and a step of 0.
    Walk(false, game ? game->RealTime : 0.0f, game ? game->FrameDelta : 0.0f);
}

void ZCinematicMgr::UpdateStep()
{
    const ZBaseGame* game = ZBaseGame::GetExistingGame();
    Walk(true, game ? game->SteppedTime : 0.0f, game ? game->StepLength : 0.0f);
}

void ZCinematicMgr::Walk(bool fixedStep, f32 time, f32 dt)
{
    // Busy keeps the index valid: nothing that Update calls on the manager can insert or remove an
    // entry during the walk.
    busy = true;
    u32 i = 0;
    while (i < running.Count())
    {
        ZCinematicRecord* record = running[i];
        ZTransition* transition = record->transition;
        if (transition->fixedStep != fixedStep)
        {
            ++i;
            continue;
        }
        transition->Update(time, dt);
        if (!transition->finished)
        {
            ++i;
            continue;
        }
        // Out of the list before it ends: the entry that moves into its
        // place is the next one.
        running.RemoveAt(i);
        EndAndDelete(record);
    }
    busy = false;
    ApplyPending();
}

void ZCinematicMgr::ApplyPending()
{
    // The list is copied and emptied first, because Push can lead back here through a Begin that
    // removes an entry, and the same records must not be pushed twice.
    ZArray<ZCinematicRecord> waiting;
    waiting.Assign(pending);
    pending.Clear();
    for (const ZCinematicRecord& record : waiting)
        Push(record.transition, record.name, record.priority);
}
