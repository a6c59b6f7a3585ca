// A drop table: a list of opportunities, each one weighted roll that yields
// at most one entity. Enemies carry one for what they leave behind; the
// world entity carries one for the blocks that attacks and explosions
// break. Nothing is saved.
#pragma once

#include "core/ZArray.h"
#include "core/ZString.h"
#include "core/ZTypes.h"
#include "entity/ZComponentDefaults.h"
#include "entity/ZSerialComponent.h"

struct ZVector2;

class LootComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(LootComponent, ZSerialComponent)

public:
    struct Entry
    {
        // Definition name of the dropped entity, without extension.
        ZString name;
        f32 weight = 0.0f;
    };
    typedef ZArray<Entry> Opportunity;

    // Each "Opportunity" child adds a list of its "Roll" children ("Drop",
    // "Weight"); adds to what is there.
    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    // Rolls every opportunity with the shared generator (ZRand) and spawns
    // the chosen entries, at the given (x, y) when one is passed and the
    // dropper has a spatial component, else at the dropper's position.
    void Drop(f32 verticalSpeed, const f32* position = nullptr);
    // Creates "<name>.zdd" (through the game's data path), hands it to the
    // game's spawned entities and places it.
    void SpawnLoot(const Entry& entry, f32 verticalSpeed, const f32* position);

    ZArray<Opportunity> opportunities;
};
