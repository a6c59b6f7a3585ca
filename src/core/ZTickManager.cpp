#include "core/ZTickManager.h"

#include "core/ZRandom.h"

ZTickManager* ZTickManager::instance = nullptr;

ZTickable::ZTickable(u8 phaseMask) : phaseMask(phaseMask)
{
    ZTickManager::GetInstance()->Register(this, phaseMask);
}

ZTickable::~ZTickable()
{
    // After shut-down there is no manager left to remove the object from.
    if (ZTickManager* manager = ZTickManager::GetExisting())
        manager->Unregister(this, phaseMask);
}

ZTickManager* ZTickManager::GetInstance()
{
    if (!instance)
        instance = new ZTickManager();
    return instance;
}

void ZTickManager::DestroyInstance()
{
    delete instance;
    instance = nullptr;
}

ZTickManager::ZTickManager()
{
    groups.Insert(ZTickable::kPhaseFrame, new ZTickGroup());
    groups.Insert(ZTickable::kPhaseFixed, new ZTickGroup());
    groups.Insert(ZTickable::kPhaseLate, new ZTickGroup());
}

ZTickManager::~ZTickManager()
{
    groups.DeleteAll();
}

ZTickGroup* ZTickManager::GetGroup(u32 phaseBit) const
{
    const auto* node = groups.FindNode(phaseBit);
    return node ? node->value : nullptr;
}

namespace
{
// Index of the first slot holding the object, or -1.
i32 FindSlot(ZArray<ZTickable*>& list, ZTickable* object)
{
    for (u32 i = 0; i < list.Count(); ++i)
    {
        if (list[i] == object)
            return static_cast<i32>(i);
    }
    return -1;
}

// Quicksort by ascending priority with a three-way partition (below, equal
// to, above the pivot), so that a list of mostly equal priorities sorts in
// linear time. The pivot is the entry at a draw of the engine's shared
// generator modulo the range's length; objects of equal priority keep no
// particular order. Recurses into the smaller side and loops on the larger.
void SortByPriority(ZTickable** items, u32 count)
{
    while (count > 1)
    {
        const i32 pivot = items[static_cast<u32>(ZRand()) % count]->GetTickPriority();

        // [0, lt) below, [lt, i) equal, [gt, count) above.
        u32 lt = 0;
        u32 i = 0;
        u32 gt = count;
        while (i < gt)
        {
            const i32 priority = items[i]->GetTickPriority();
            if (priority < pivot)
            {
                ZTickable* t = items[lt];
                items[lt++] = items[i];
                items[i++] = t;
            }
            else if (priority > pivot)
            {
                ZTickable* t = items[--gt];
                items[gt] = items[i];
                items[i] = t;
            }
            else
            {
                ++i;
            }
        }

        const u32 below = lt;
        const u32 above = count - gt;
        if (below < above)
        {
            SortByPriority(items, below);
            items += gt;
            count = above;
        }
        else
        {
            SortByPriority(items + gt, above);
            count = below;
        }
    }
}
} // namespace

void ZTickManager::Register(ZTickable* object, u8 mask)
{
    for (auto& node : groups)
    {
        if (!(node.key & mask))
            continue;
        if (running)
            node.value->pending.Add(object);
        else
            node.value->objects.Add(object);
    }
}

void ZTickManager::Unregister(ZTickable* object, u8 mask)
{
    for (auto& node : groups)
    {
        if (!(node.key & mask))
            continue;
        ZTickGroup* group = node.value;
        const i32 listed = FindSlot(group->objects, object);
        const i32 waiting = FindSlot(group->pending, object);
        if (running)
        {
            // Nothing moves while the phase's loops walk the arrays.
            if (listed >= 0)
                group->objects[listed] = nullptr;
            if (waiting >= 0)
                group->pending[waiting] = nullptr;
        }
        else
        {
            if (listed >= 0)
                group->objects.RemoveAt(static_cast<u32>(listed));
            if (waiting >= 0)
                group->pending.RemoveAt(static_cast<u32>(waiting));
        }
    }
}

void ZTickManager::RunPhase(u8 phase, f32 dt)
{
    ApplyPending(phase);
    running = true;
    SortGroups(phase);
    RunTick(dt, phase);
    RunPostTick(dt, phase);
    running = false;
}

void ZTickManager::ApplyPending(u8 phase)
{
    for (auto& node : groups)
    {
        if (!(node.key & phase))
            continue;
        ZTickGroup* group = node.value;

        // Drop the emptied slots, keeping the order of the rest.
        const u32 count = group->objects.Count();
        u32 kept = 0;
        for (u32 i = 0; i < count; ++i)
        {
            ZTickable* object = group->objects[i];
            if (object)
                group->objects[kept++] = object;
        }
        if (kept != count)
            group->objects.Resize(kept);

        if (group->pending.Count() == 0)
            continue;
        for (ZTickable* object : group->pending)
        {
            if (object)
                group->objects.Add(object);
        }
        group->pending.Reset();
    }
}

void ZTickManager::SortGroups(u8 phase)
{
    for (auto& node : groups)
    {
        if (!(node.key & phase))
            continue;
        ZTickGroup* group = node.value;
        const u32 count = group->objects.Count();
        if (count < 2)
            continue;

        // The list is usually in order already: one pass tells.
        ZTickable** items = group->objects.Data();
        bool ordered = true;
        i32 previous = items[0]->GetTickPriority();
        for (u32 i = 1; i < count; ++i)
        {
            const i32 priority = items[i]->GetTickPriority();
            if (priority < previous)
            {
                ordered = false;
                break;
            }
            previous = priority;
        }
        if (!ordered)
            SortByPriority(items, count);
    }
}

template <bool post>
void ZTickManager::RunObjects(f32 dt, u8 phase)
{
    for (auto& node : groups)
    {
        if (!(node.key & phase))
            continue;
        ZArray<ZTickable*>& objects = node.value->objects;
        for (u32 i = 0; i < objects.Count(); ++i)
        {
            ZTickable* object = objects[i];
            if (!object || object->IsTickPaused())
                continue;
            // The pause test may have changed the list; read the slot again.
            if (!(object = objects[i]))
                continue;
            if constexpr (post)
                object->PostTick(dt, phase);
            else
                object->Tick(dt, phase);
        }
    }
}

void ZTickManager::RunTick(f32 dt, u8 phase)
{
    RunObjects<false>(dt, phase);
}

void ZTickManager::RunPostTick(f32 dt, u8 phase)
{
    RunObjects<true>(dt, phase);
}
