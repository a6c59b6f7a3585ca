/*
 * Turns a definition's weighted lists into spawned entities. Define builds the table, Drop makes
 * one random pick per opportunity, and SpawnLoot creates the picked entity and places it. The
 * table lives in the component and grows with each Define, so a second definition adds rolls
 * instead of replacing them.
 */
#include "game/world/LootComponent.h"

#include "core/ZRandom.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityCreation.h"
#include "entity/ZEntityHost.h"
#include "entity/ZGUIDComponent.h"
#include "physics/ZSpatialComponent.h"

void LootComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Loot");
    out = name;
}

void LootComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    static const ZHashedString opportunityName("Opportunity"), rollName("Roll"), dropKey("Drop"),
        weightKey("Weight");
    for (const EZNode& child : definition.GetChildren())
    {
        if (child.GetName() != opportunityName)
            continue;
        Opportunity opportunity;
        for (const EZNode& roll : child.GetChildren())
        {
            if (roll.GetName() != rollName)
                continue;
            // A roll without "Drop" keeps an empty name, so its weight is the chance of dropping
            // nothing; one without "Weight" keeps 0 and is never picked.
            Entry entry;
            if (const ZString* v = roll.FindValue(dropKey))
                entry.name = *v;
            if (const ZString* v = roll.FindValue(weightKey))
                entry.weight = v->ToFloat();
            opportunity.Add(entry);
        }
        opportunities.Add(opportunity);
    }
}

void LootComponent::Drop(f32 verticalSpeed, const f32* position)
{
    for (u32 o = 0; o < opportunities.Count(); ++o)
    {
        const Opportunity& opportunity = opportunities[o];
        f32 total = 0.0f;
        for (u32 i = 0; i < opportunity.Count(); ++i)
            total += opportunity[i].weight;
        // Entries occupy consecutive ranges of the total. With weights 1 and 3, a ZRand of 8192
        // gives 0.25 * 4 = 1.0, which misses [0, 1) and picks the second entry. A total of 0 picks
        // nothing.
        const f32 target = static_cast<f32>(ZRand()) * (1.0f / 32768.0f) * total;
        f32 before = 0.0f;
        for (u32 i = 0; i < opportunity.Count(); ++i)
        {
            const f32 weight = opportunity[i].weight;
            if (before <= target && target < before + weight)
            {
                // Copied: spawning runs definitions, which may touch this table.
                const Entry chosen = opportunity[i];
                SpawnLoot(chosen, verticalSpeed, position);
                // Leaving here also avoids using the opportunity reference again after a spawn
                // that may have changed the table.
                break;
            }
            before += weight;
        }
    }
}

void LootComponent::SpawnLoot(const Entry& entry, f32 verticalSpeed, const f32* position)
{
    if (entry.name.IsEmpty())
        return;
    ZEntityHost* host = ZEntityHost::Get();
    ZString fileName(entry.name);
    fileName += ".zdd";
    const ZString path = host->BuildDataPath(fileName.GetText());
    ZEntity* dropped = CreateEntity<ZEntity>(ZHashedString(path.GetText()).GetValue(), ZHandle(), ZGUIDComponent::kNoGUID);
    if (!dropped)
        return;
    // Handed over before placing, so the entity stays spawned where its definition put it if
    // either side lacks a spatial component.
    host->AddSpawnedEntity(dropped);
    ZEntity* owner = GetOwner();
    ZSpatialComponent* from = owner ? owner->GetComponent<ZSpatialComponent>() : nullptr;
    ZSpatialComponent* to = dropped->GetComponent<ZSpatialComponent>();
    if (!from || !to)
        return;
    to->Current.Position.x = position ? position[0] : from->Current.Position.x;
    to->Current.Position.y = position ? position[1] : from->Current.Position.y;
    to->Current.Velocity.y = verticalSpeed;
    // Comes after the position and velocity are written, so the history restarts from the drop
    // point.
    to->ResetTransformHistory();
}
