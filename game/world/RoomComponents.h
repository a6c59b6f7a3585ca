// The game's components that take part in moving between rooms and maps,
// and in keeping what a room held:
//
// - TeleportComponent ("Teleport"): named destinations (map, room, start
//   point, wipe) that the "teleport" script command reads.
// - TeleportEntryComponent ("TeleportEntry"): on the player, the short
//   walk into the room after a placement near a side of the area, and the
//   stand after an arrival through a door.
// - TransitionComponent ("Transition"): where its entity stood when the
//   last room change began.
// - DynEntRecComponent ("DynEntRec"): on the world entity, the records of
//   entities made during play, by campaign, map and room, saved with the
//   world entity's state.
// - BGMusicComponent ("BGMusic", "Music"): the current area's tune on the
//   game's tune voice.
// - AutoCollectComponent ("AutoCollect"): one push in a random direction at
//   a new entity's first fixed step.
//
// Main thread only.
#pragma once

#include "core/EZNode.h"
#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZMath.h"
#include "core/ZString.h"
#include "core/ZTickManager.h"
#include "core/ZTypes.h"
#include "entity/ZComponentDefaults.h"
#include "entity/ZSerialComponent.h"

struct TeleportTarget
{
    ZHashedString Map;
    i32 RoomX = 0;
    i32 RoomY = 0;
    ZHashedString StartPoint;
    bool Wipe = false;
};

class TeleportComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(TeleportComponent, ZSerialComponent)

public:
    Z_STATELESS_COMPONENT("Teleport")

    // Events, then one destination: "Name" (the unnamed one without),
    // "Map", "Entity", "MapX" with "MapY", "Wipe". A definition with none
    // of the four destination keys creates no destination.
    void Define(const EZNode& definition, bool fromSavedState) override;

    // The destination of the name, made with its defaults when missing.
    TeleportTarget& GetTarget(ZHashedString name);
    ZHashedString GetTargetMap(ZHashedString name) { return GetTarget(name).Map; }
    ZHashedString GetTargetEntry(ZHashedString name) { return GetTarget(name).StartPoint; }

    // Keyed by the name's hashed value.
    ZMap<i32, TeleportTarget> Targets;
};

class TeleportEntryComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(TeleportEntryComponent, ZSerialComponent)

public:
    Z_STATELESS_COMPONENT("TeleportEntry")

    static constexpr f32 kEntryTime = 0.3f;

    // Starts the walk in the direction (+1 right, -1 left).
    void Start(f32 direction);
    // Once per player step, after the movement input is read: hands the
    // input over from the direction back to the player over the walk's
    // 0.3 s, and sets the flag while more than 0.075 s are left.
    void ApplyEntry(f32 dt, f32* input, bool* flag);

    // An arrival through a door: the figure stands on the door it came
    // through (where "Enter" takes it back) however the walking keys were
    // held on the way. The walking keys down at the player's first step
    // after the arrival, and every walking key first pressed while the
    // door's wipe still shows, are held: a held key does not walk the
    // figure, whatever other key is pressed, and stays held until it is
    // let go (in the wipe too). Keys first pressed once the wipe is gone
    // walk the figure at once. The walking keys are the player's own, a
    // bit each: left and right for the side-view figure, the four
    // directions for the overworld's.
    void HoldWalkingKeys() { ArrivalPending = true; }
    // Once per player step, blocked or not, before the input is read:
    // which walking keys are down; returns those of them held through the
    // door, which are not to walk the figure.
    u32 HeldKeys(u32 down);
    // No arrival pending and no key held through a door.
    void ForgetHold();

    f32 Timer = -1.0f;
    f32 Direction = 0.0f;
    bool ArrivalPending = false;
    // The arrival's wipe still showed at the player's last step.
    bool InArrivalWipe = false;
    // The walking keys held, down at the arrival or first pressed in its
    // wipe, and not let go since.
    u32 Holding = 0;
};

class TransitionComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(TransitionComponent, ZSerialComponent)

public:
    Z_STATELESS_COMPONENT("Transition")

    ZVector3 StoredPosition;
};

struct DynEntRecord
{
    u32 DefinitionId = 0;
    u32 GUID = 0;
};

// A room of a map.
struct RoomCoord
{
    i32 X = 0;
    i32 Y = 0;
};

class DynEntRecComponent;

// The records by campaign id, map id, room x and room y. Every level is
// keyed by signed 32-bit value, so it is walked from the most negative key
// up; levels are made on demand and stay once made.
struct DynEntRecStore
{
    typedef ZMap<i32, ZArray<DynEntRecord>> ColumnMap;
    typedef ZMap<i32, ColumnMap> MapRooms;
    typedef ZMap<i32, MapRooms> CampaignMaps;

    ZMap<i32, CampaignMaps> Campaigns;

    CampaignMaps& FindOrAddCampaign(u32 campaignId) { return Campaigns.FindOrInsert(static_cast<i32>(campaignId)); }
    static MapRooms& FindOrAddMap(CampaignMaps& maps, u32 mapId) { return maps.FindOrInsert(static_cast<i32>(mapId)); }
    static ColumnMap& FindOrAddColumn(MapRooms& rooms, i32 x) { return rooms.FindOrInsert(x); }
    static ZArray<DynEntRecord>& FindOrAdd(ColumnMap& column, i32 y) { return column.FindOrInsert(y); }
    ZArray<DynEntRecord>& FindOrAddRoom(u32 campaignId, u32 mapId, i32 x, i32 y);

    // Appends the record to the room's list.
    static void AppendRecord(DynEntRecComponent* component, u32 campaignId, u32 mapId, const RoomCoord& room,
                             const DynEntRecord& record);
    // Appends the room's records, in order, to out, files each GUID's home
    // room as the room, and empties the room's list.
    static void FindRecords(DynEntRecComponent* component, u32 campaignId, u32 mapId,
                            ZMap<u32, RoomCoord>& homeRooms, const RoomCoord& room, ZArray<DynEntRecord>& out);
};

class DynEntRecComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(DynEntRecComponent, ZSerialComponent)

public:
    // Events, then the records of the saved form ("Campaign"/"Map"/"Room"/
    // "DynEnt"), added to those held; a record whose GUID has no saved
    // state is dropped.
    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    // The whole store in key order, the node emptied first.
    void SerializeState(EZNode& out) override;

    DynEntRecStore Store;
};

class BGMusicComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(BGMusicComponent, ZSerialComponent)

public:
    static constexpr f32 kStartDelay = 0.35f;

    BGMusicComponent();
    Z_STATELESS_COMPONENT("BGMusic")

    // A new name stops "BGMusicTune" at once and starts the new tune 0.35 s
    // later; the name already set changes nothing.
    void SetTune(const ZString& tune);
    void Tick(f32 dt, u8 phase) override {}
    // The late phase counts the start down.
    void PostTick(f32 dt, u8 phase) override;
    void UpdateTune(f32 dt);

    ZString Tune;
    f32 Countdown = -1.0f;
};

class AutoCollectComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(AutoCollectComponent, ZSerialComponent)

public:
    static constexpr f32 kPushSpeed = 100.0f;

    AutoCollectComponent();
    Z_STATELESS_COMPONENT("AutoCollect")

    void OnEntityLoaded() override;
    // The first fixed step: 100 pixels a second in a direction drawn from
    // ZRand.
    void Tick(f32 dt, u8 phase) override;
    void PostTick(f32 dt, u8 phase) override {}

    bool Pushed = false;
};
