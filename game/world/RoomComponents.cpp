/*
 * Keeps teleport destinations, the walk and key hold after an arrival, records of entities made in
 * play, the area's tune and a one-time push. Several of these are armed by one call and used up by
 * later ticks: Start sets the timer that ApplyEntry runs down, HoldWalkingKeys begins the hold
 * that HeldKeys tracks, and SetTune sets the countdown that UpdateTune ends by playing the tune.
 * Records enter the store through AppendRecord or Define and leave it through FindRecords, so
 * those handed out must be appended again if they are to be saved. SerializeState writes the form
 * Define reads.
 */
#include "game/world/RoomComponents.h"

#include <cmath>
#include <cstring>
#include <cstdio>
#include <strings.h>

#include "audio/ZMultiSynth.h"
#include "audio/ZMultiSynthSound.h"
#include "core/ZFileUtil.h"
#include "core/ZLog.h"
#include "core/ZRandom.h"
#include "core/ZTempString.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityHost.h"
#include "entity/ZSaveData.h"
#include "game/world/WorldServices.h"
#include "physics/ZSpatialComponent.h"

// ---- Teleport ------------------------------------------------------------------------

void TeleportComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZSerialComponent::Define(definition, fromSavedState);
    static const ZHashedString kName("Name"), kMap("Map"), kEntity("Entity"), kMapX("MapX"), kMapY("MapY"),
        kWipe("Wipe");
    // The name is read first because the keys below are filed under it. GetTarget makes a
    // destination on demand, so it is called only once a key is known to be present.
    ZHashedString name;
    if (const ZString* value = definition.FindValue(kName))
        name = value->IsEmpty() ? ZHashedString() : ZHashedString(value->GetText());
    if (const ZString* map = definition.FindValue(kMap))
        GetTarget(name).Map = map->IsEmpty() ? ZHashedString() : ZHashedString(map->GetText());
    if (const ZString* entity = definition.FindValue(kEntity))
        GetTarget(name).StartPoint = entity->IsEmpty() ? ZHashedString() : ZHashedString(entity->GetText());
    const ZString* x = definition.FindValue(kMapX);
    const ZString* y = definition.FindValue(kMapY);
    // A room needs both coordinates: MapX without MapY is ignored, and the room already set, or
    // (0, 0), stays.
    if (x && y)
    {
        TeleportTarget& target = GetTarget(name);
        target.RoomX = x->ToInt();
        target.RoomY = y->ToInt();
    }
    // "true" in any letter case turns the wipe on, other text turns it off, and a missing key
    // leaves it as it was.
    if (const ZString* wipe = definition.FindValue(kWipe))
        GetTarget(name).Wipe = wipe->GetText() && strcasecmp(wipe->GetText(), "true") == 0;
}

TeleportTarget& TeleportComponent::GetTarget(ZHashedString name)
{
    return Targets.FindOrInsert(static_cast<i32>(name.GetValue()));
}

// ---- Teleport entry -------------------------------------------------------------------

void TeleportEntryComponent::Start(f32 direction)
{
    Timer = kEntryTime;
    Direction = direction;
}

u32 TeleportEntryComponent::HeldKeys(u32 down)
{
    // Until the arrival's wipe is gone every key down is held; after it,
    // only those not let go since. The wipe is the door's transition
    // itself, not the blocked input: that may stay blocked (a menu opened)
    // once the wipe is gone, and a key first pressed then is not held.
    const bool wipe = IsRoomTransitionActive();
    // While arriving, Holding is replaced by the keys down now, so new presses join and released
    // keys drop out. Afterwards the mask can only lose bits: Holding 3 with down 1 becomes 1, and
    // pressing the second key again leaves it at 1.
    const bool arriving = ArrivalPending || (InArrivalWipe && wipe);
    Holding = arriving ? down : (Holding & down);
    // The first step after an arrival counts as arriving even without a wipe; beyond it the state
    // lasts only while the wipe shows. A later room transition does not bring it back, as
    // InArrivalWipe is false by then.
    InArrivalWipe = arriving && wipe;
    ArrivalPending = false;
    return Holding;
}

void TeleportEntryComponent::ForgetHold()
{
    ArrivalPending = false;
    InArrivalWipe = false;
    Holding = 0;
}

void TeleportEntryComponent::ApplyEntry(f32 dt, f32* input, bool* flag)
{
    // At 0.075 s, a quarter of the walk, the weight below is sqrt(0.25) = 0.5, so the flag is set
    // while the direction outweighs the player's input. It is not cleared here.
    if (Timer > 0.075f && flag)
        *flag = true;
    if (Timer >= 0.0f)
    {
        // The weight falls from 1 at 0.3 s to 0 at the end: with Direction 1, input -1 and 0.075 s
        // left the result is -1 + 2 * 0.5 = 0. The root is taken before dt comes off, since the
        // last step may take Timer below zero, which then means no walk.
        const f32 k = std::sqrt(Timer / kEntryTime);
        Timer -= dt;
        if (input)
            *input += (Direction - *input) * k;
    }
}

// ---- Dynamic-entity records -----------------------------------------------------------

ZArray<DynEntRecord>& DynEntRecStore::FindOrAddRoom(u32 campaignId, u32 mapId, i32 x, i32 y)
{
    return FindOrAdd(FindOrAddColumn(FindOrAddMap(FindOrAddCampaign(campaignId), mapId), x), y);
}

void DynEntRecStore::AppendRecord(DynEntRecComponent* component, u32 campaignId, u32 mapId, const RoomCoord& room,
                                  const DynEntRecord& record)
{
    if (component)
        component->Store.FindOrAddRoom(campaignId, mapId, room.X, room.Y).Add(record);
}

void DynEntRecStore::FindRecords(DynEntRecComponent* component, u32 campaignId, u32 mapId,
                                 ZMap<u32, RoomCoord>& homeRooms, const RoomCoord& room, ZArray<DynEntRecord>& out)
{
    if (!component)
        return;
    ZArray<DynEntRecord>& list = component->Store.FindOrAddRoom(campaignId, mapId, room.X, room.Y);
    for (const DynEntRecord& record : list)
    {
        out.Add(record);
        homeRooms.FindOrInsert(record.GUID) = room;
    }
    // The records now belong to the caller's list. Left here, they would be handed out again by
    // the next call and doubled once appended back.
    list.Clear();
}

void DynEntRecComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("DynEntRec");
    out = name;
}

void DynEntRecComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZSerialComponent::Define(definition, fromSavedState);
    static const ZHashedString kCampaign("Campaign"), kMap("Map"), kRoom("Room"), kDynEnt("DynEnt"), kName("Name"),
        kX("X"), kY("Y"), kDefFile("DefFile"), kGUID("GUID");
    const auto text = [](const EZNode& node, const ZHashedString& key) {
        const ZString* value = node.FindValue(key);
        return value ? *value : ZString();
    };
    const auto hashed = [](const ZString& value) {
        return value.IsEmpty() ? ZHashedString() : ZHashedString(value.GetText());
    };
    ZSaveData* save = ZSaveData::GetInstance();
    for (const EZNode& campaign : definition.GetChildren())
    {
        if (campaign.GetName() != kCampaign)
            continue;
        // Campaign and map ids are the hashes of their saved names, which is why SerializeState
        // writes text and not numbers.
        const u32 campaignId = hashed(text(campaign, kName)).GetValue();
        for (const EZNode& map : campaign.GetChildren())
        {
            if (map.GetName() != kMap)
                continue;
            const u32 mapId = hashed(text(map, kName)).GetValue();
            for (const EZNode& room : map.GetChildren())
            {
                if (room.GetName() != kRoom)
                    continue;
                const i32 x = text(room, kX).ToInt();
                const i32 y = text(room, kY).ToInt();
                for (const EZNode& entry : room.GetChildren())
                {
                    if (entry.GetName() != kDynEnt)
                        continue;
                    DynEntRecord record;
                    record.GUID = text(entry, kGUID).ToHex();
                    record.DefinitionId = hashed(text(entry, kDefFile)).GetValue();
                    // The room's list is made only for a record that is kept, so a room whose
                    // records are all dropped adds no empty level to the store.
                    if (save->HasEntityState(record.GUID))
                        Store.FindOrAddRoom(campaignId, mapId, x, y).Add(record);
                }
            }
        }
    }
}

void DynEntRecComponent::SerializeState(EZNode& out)
{
    static const ZHashedString kCampaign("Campaign"), kMap("Map"), kRoom("Room"), kDynEnt("DynEnt"), kName("Name"),
        kX("X"), kY("Y"), kDefFile("DefFile"), kGUID("GUID");
    // A node still holding an earlier save would otherwise end up with each campaign twice.
    out.GetValues().Clear();
    out.GetChildren().Clear();
    const auto nameOf = [](i32 id) {
        const char* name = ZHashedString::FromValue(static_cast<u32>(id)).GetString();
        return name ? name : "";
    };
    for (const auto& campaign : Store.Campaigns)
    {
        EZNode campaignNode;
        campaignNode.SetName(kCampaign);
        campaignNode.SetValue(kName, nameOf(campaign.key));
        for (const auto& map : campaign.value)
        {
            EZNode mapNode;
            mapNode.SetName(kMap);
            mapNode.SetValue(kName, nameOf(map.key));
            for (const auto& column : map.value)
                for (const auto& room : column.value)
                {
                    EZNode roomNode;
                    roomNode.SetName(kRoom);
                    roomNode.SetValue(kX, ZTempString::Format("%d", column.key));
                    roomNode.SetValue(kY, ZTempString::Format("%d", room.key));
                    // A room emptied by FindRecords is still written, without children; Define
                    // makes nothing of it.
                    for (const DynEntRecord& record : room.value)
                    {
                        EZNode entry;
                        entry.SetName(kDynEnt);
                        const char* def = ZHashedString::FromValue(record.DefinitionId).GetString();
                        entry.SetValue(kDefFile, def ? def : "");
                        // Eight hexadecimal digits with leading zeros: GUID 0x1A2B is saved as
                        // 00001a2b, which Define reads back with ToHex.
                        entry.SetValue(kGUID, ZTempString::Format("%08x", record.GUID));
                        roomNode.GetChildren().Add(entry);
                    }
                    mapNode.GetChildren().Add(roomNode);
                }
            campaignNode.GetChildren().Add(mapNode);
        }
        out.GetChildren().Add(campaignNode);
    }
}

// ---- Background music -----------------------------------------------------------------

BGMusicComponent::BGMusicComponent() : ZTickable(kPhaseFixed | kPhaseLate)
{
}

void BGMusicComponent::SetTune(const ZString& tune)
{
    const char* next = tune.GetText() ? tune.GetText() : "";
    const char* current = Tune.GetText() ? Tune.GetText() : "";
    // Null text counts as empty. Without this test, setting the same tune again would stop it and
    // start it over.
    if (std::strcmp(next, current) == 0)
        return;
    // Another change within the delay restarts the countdown, so the last name set is the one
    // played. An empty name stops the old tune and starts none.
    Countdown = kStartDelay;
    Tune = ZString(next);
    static const ZHashedString kTuneName("BGMusicTune");
    if (ZMultiSynthVoice* voice = GameHooks().tuneVoice ? GameHooks().tuneVoice() : nullptr)
        voice->StopTune(kTuneName);
}

void BGMusicComponent::PostTick(f32 dt, u8 phase)
{
    if (phase == kPhaseLate)
        UpdateTune(dt);
}

void BGMusicComponent::UpdateTune(f32 dt)
{
    if (Countdown <= 0.0f)
        return;
    Countdown -= dt;
    // The countdown crosses zero once per change of tune, and the test at the top turns later
    // calls away. So a start is tried once: with a refused name, no voice or no path, nothing
    // plays until a different name is set.
    if (Countdown > 0.0f || Tune.IsEmpty())
        return;
    if (!IsContainedContentName(Tune.GetText(), "Background music"))
        return;
    const ZString path = ZEntityHost::Get()->BuildDataPath(Tune.GetText());
    ZMultiSynthVoice* voice = GameHooks().tuneVoice ? GameHooks().tuneVoice() : nullptr;
    if (!voice || path.IsEmpty())
        return;
    // Must be the name SetTune stops, or the old tune would play on under the new one.
    static const ZHashedString kTuneName("BGMusicTune");
    ZMultiSynthTune tune;
    ZMultiSynth::LoadTune(tune, path.GetText(), 1, 0xFF);
    voice->PlayTune(tune, kTuneName, 1, false);
}

// ---- Auto collect ---------------------------------------------------------------------

AutoCollectComponent::AutoCollectComponent() : ZTickable(kPhaseFixed | kPhaseLate)
{
}

void AutoCollectComponent::OnEntityLoaded()
{
    Pushed = false;
}

void AutoCollectComponent::Tick(f32 dt, u8 phase)
{
    if (phase != kPhaseFixed || Pushed)
        return;
    // Marked before the lookup, so an entity without a spatial component is not looked up again at
    // each step.
    Pushed = true;
    ZEntity* owner = GetOwner();
    ZSpatialComponent* spatial = owner ? owner->GetComponent<ZSpatialComponent>() : nullptr;
    if (!spatial)
        return;
    // A draw of 8192 gives a quarter turn and adds about (0, 100) to the velocity. Speed the
    // entity already has is kept, as the push is added to it.
    const f32 a = static_cast<f32>(ZRand()) / 32768.0f * 2.0f * 3.14159265358979f;
    spatial->Current.Velocity.x += kPushSpeed * std::cos(a);
    spatial->Current.Velocity.y += kPushSpeed * std::sin(a);
    spatial->ResetTransformHistory();
}
