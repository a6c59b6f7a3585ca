// Campaign start, room entry and the entity hooks of the game object.
#include <cstdint>
#include <cstdio>

#include "components/ZRenderableComponent.h"
#include "components/ZSpriteComponent.h"
#include "core/ZDataFileCache.h"
#include "core/ZFileUtil.h"
#include "core/ZHashedString.h"
#include "core/ZLog.h"
#include "core/ZTempString.h"
#include "entity/ZDataComponent.h"
#include "entity/ZDeleteComponent.h"
#include "entity/ZEntityCreation.h"
#include "entity/ZGUIDComponent.h"
#include "entity/ZScriptComponent.h"
#include "game/app/OstrelGame.h"
#include "game/display/LowResTargets.h"
#include "game/display/OverlayShaders.h"
#include "game/display/ScreenTransitions.h"
#include "game/display/SubpaletteTable.h"
#include "game/world/GameEntities.h"
#include "game/world/OverworldComponent.h"
#include "game/world/RoomChanges.h"
#include "game/world/WorldEntities.h"
#include "game/world/WorldServices.h"
#include "physics/ZBasingComponent.h"
#include "physics/ZSpatialComponent.h"
#include "render/ZBitmap.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZTextureMgr.h"
#include "ui/ZMenuMgr.h"

namespace
{
// Pixels per room. They are f64 so that a distance of many rooms is multiplied without integer
// overflow and narrowed to f32 at the end.
constexpr f64 kRoomWidth = 256.0;
constexpr f64 kRoomHeight = 208.0;

const ZHashedString& SubpaletteAtlasId()
{
    // Acquire and release must use the same id, so both take it from here.
    static const ZHashedString id("Texture_Subpalette_Atlas");
    return id;
}

const char* TextOf(const EZNode& node, const char* key)
{
    // A missing value and a value without text both give "", so callers can pass the result on
    // without a null check. The pointer comes from the node's own value: use it while that node
    // lives.
    const ZString* value = node.FindValue(ZHashedString(key));
    return value && value->GetText() ? value->GetText() : "";
}

ZHashedString Hashed(const char* text)
{
    // Null and empty text both take the default id, so a null pointer does not reach the hashing
    // constructor.
    return text && *text ? ZHashedString(text) : ZHashedString();
}

// The children named childName of campaign/listName, then of kernel/listName.
void MergeList(const EZNode& campaign, const EZNode& kernel, const char* listName, const char* childName,
               ZArray<EZNode>& out)
{
    // The list is replaced, not extended, so entries of the campaign before do not stay in it.
    out.Clear();
    const ZHashedString list(listName), child(childName);
    // An entry that both sources hold is added twice, the campaign's copy first.
    for (const EZNode* source : {&campaign, &kernel})
        for (const EZNode& entry : source->FindChild(0, list).GetChildren())
            if (entry.GetName() == child)
                out.Add(entry);
}

ZString PrefixOf(const EZNode& node, const char* use)
{
    const char* id = TextOf(node, "ID");
    // A refused ID counts as an empty one, which leaves the bare prefix "_". An accepted ID "Foo"
    // gives "Foo_".
    if (!IsContainedContentName(id, use))
        id = "";
    return ZString(ZTempString::Format("%s_", id));
}

void MoveByRooms(ZSpatialComponent* spatial, f64 roomsX, f64 roomsY)
{
    // The sum is made in f64 and narrowed once. One room to the right takes x from 10 to 266; one
    // room down adds 208 to y.
    spatial->Current.Position.x = static_cast<f32>(spatial->Current.Position.x + roomsX * kRoomWidth);
    spatial->Current.Position.y = static_cast<f32>(spatial->Current.Position.y + roomsY * kRoomHeight);
    // The move changes the frame the position is measured in and is not motion, so the history
    // starts again from the new place.
    spatial->ResetTransformHistory();
}

// The hooks the world reaches the game through.
bool HookLoadMap(const ZString& name)
{
    // The game is looked up at each call and no pointer is kept. Without a game the answer is
    // false, the same as for a load that fails.
    OstrelGame* game = OstrelGame::GetExisting();
    return game && game->LoadMap(name);
}

bool HookMapHasRoom(const ZString& name, i32 x, i32 y)
{
    OstrelGame* game = OstrelGame::GetExisting();
    return game && game->MapHasRoom(name, x, y);
}

bool HookLoadRoom(i32 x, i32 y, bool force, bool namedOnly)
{
    OstrelGame* game = OstrelGame::GetExisting();
    return game && game->LoadRoomEntities(x, y, force, namedOnly);
}

void HookSpawnPending(bool namedOnly)
{
    if (OstrelGame* game = OstrelGame::GetExisting())
        game->SpawnPendingRoomEntities(namedOnly);
}

WorldEntity* HookWorld()
{
    OstrelGame* game = OstrelGame::GetExisting();
    // The caller gets null both without a game and while the game has no world entity, so it has
    // to test the result.
    return game ? game->World : nullptr;
}

DynWorldEntity* HookDynWorld()
{
    OstrelGame* game = OstrelGame::GetExisting();
    return game ? game->DynWorld : nullptr;
}

ZMultiSynthVoice* HookTuneVoice()
{
    OstrelGame* game = OstrelGame::GetExisting();
    return game ? game->TuneVoice : nullptr;
}

// A step off the overworld's area changes the room as the side view's exits
// do; its kind 1 is a horizontal change.
void OverworldRoomChange(PlayerBase* player, const ZVector3& position, const ZVector3& velocity, const RoomEdge& edge,
                         i32 kind, i32 roomX, i32 roomY, i32 dx, i32 dy)
{
    // Any kind other than 0 is passed on as a horizontal change.
    BeginRoomChange(player, position, velocity, edge, kind != 0, roomX, roomY, dx, dy);
}

// The door transition's wipe: the quad of the set-up, moved by the second
// component of its shader's offset.
void ShowDoorWipe(bool visible)
{
    if (OstrelGame* game = OstrelGame::GetExisting())
        if (game->WipeQuad)
            game->WipeQuad->enabled = visible;
}

void PlaceDoorWipe(f32 y)
{
    if (OstrelGame* game = OstrelGame::GetExisting())
        if (game->Wipe)
            game->Wipe->offset[1] = y;
}
} // namespace

void OstrelGame::InstallCampaignHooks()
{
    // The hooks defined above are free functions that find the game when they are called, so
    // nothing installed here points to this object.
    WorldGameHooks& hooks = GameHooks();
    hooks.tuneVoice = &HookTuneVoice;
    hooks.loadMap = &HookLoadMap;
    hooks.loadRoomEntities = &HookLoadRoom;
    hooks.mapHasRoom = &HookMapHasRoom;
    hooks.spawnPendingRoomEntities = &HookSpawnPending;
    hooks.worldTiles = &HookWorld;
    hooks.dynWorldTiles = &HookDynWorld;
    hooks.makeDoorTransition = &MakeDoorTransition;
    hooks.makeInstantTransition = &MakeInstantTransition;
    hooks.makeRoomTransition = &MakeRoomTransition;
    OverworldComponent::SetRoomChangeStart(&OverworldRoomChange);
    GetDoorWipeHooks().setVisible = &ShowDoorWipe;
    GetDoorWipeHooks().setOffsetY = &PlaceDoorWipe;
}

void OstrelGame::ReleaseCampaignAtlas()
{
    // The flag pairs one release with one successful acquire, so a second call releases nothing.
    if (CampaignAtlasHeld)
        if (ZTextureMgr* textures = ZTextureMgr::GetExisting())
            textures->ReleaseTexture(SubpaletteAtlasId());
    // Cleared even when the texture manager is already gone, since there is then nothing left to
    // release from.
    CampaignAtlasHeld = false;
}

void OstrelGame::StartCampaign(const ZString& campaignFile, bool loadWorld)
{
    // 1. and 2.
    if (ZMenuMgr* menus = ZMenuMgr::GetExisting())
        menus->CloseAll(0);
    QuitToTitle(false);

    // 3. and 4.
    const char* fileName = campaignFile.GetText() ? campaignFile.GetText() : "";
    // This id is part of the key under which OnEntityRemoved files its records and
    // LoadRoomEntities finds them again, so it has to be set before any room is loaded.
    Map.CampaignId = Hashed(fileName);
    ZDataFileCache* cache = ZDataFileCache::GetInstance();
    static const ZHashedString kCampaign("Campaign"), kKernel("Kernel"), kMetadata("Metadata"), kPreLoad("PreLoad"),
        kEntity("Entity"), kInitPlayer("InitPlayer"), kEntry("Entry");
    // The null node stands in for a refused file name, so that the steps below find no children
    // and leave the lists empty without a special case.
    const EZNode* root = &EZNode::GetNullNode();
    if (IsContainedContentName(fileName, "Campaign start"))
        root = cache->GetOrLoad(Hashed(fileName));
    // Copies: loading further files may grow the cache.
    const EZNode campaign = root->FindChild(0, kCampaign);
    // The text belongs to the local copy of the campaign node, so loading the kernel file does not
    // disturb it.
    const char* kernelFile = TextOf(campaign.FindChild(0, kKernel), "Cooked");
    const EZNode* kernelRoot = &EZNode::GetNullNode();
    if (IsContainedContentName(kernelFile, "Campaign start"))
        kernelRoot = cache->GetOrLoad(Hashed(kernelFile));
    // The campaign's own Kernel child just names the cooked file; the kernel's lists and ID come
    // from the Kernel child of that file.
    const EZNode kernel = kernelRoot->FindChild(0, kKernel);

    // 5. and 6.
    MergeList(campaign, kernel, "Maps", "Map", Maps);
    MergeList(campaign, kernel, "Swatches", "Swatch", Swatches);
    MergeList(campaign, kernel, "Palettes", "Palette", Palettes);
    ProbedMapRooms.Clear();
    // Home rooms are keyed by entity id alone. An entry left from another campaign would make
    // OnEntitySpawned shift an entity that has the same id.
    EntityHomeRooms.Clear();

    // 7. The preload aliases.
    for (const EZNode& entry : campaign.FindChild(0, kPreLoad).GetChildren())
    {
        if (entry.GetName() != kEntity)
            continue;
        const char* file = TextOf(entry, "Filename");
        if (!IsContainedContentName(file, "Campaign preload"))
            continue;
        const ZHashedString fileId = Hashed(file);
        // The alias lets the entity be asked for by its Name as well as by its file.
        cache->AddName(Hashed(TextOf(entry, "Name")), fileId);
        // The result is dropped: the call is made to have the file in the cache before play needs
        // it.
        cache->GetOrLoad(fileId);
    }

    // 8. The player's set-up script. The player entity is made by the map
    // load (of the map's kind), so a start without one yet, or with the
    // hills' figure, which carries nothing, leaves the script to the first
    // side-view player a load makes.
    const EZNode& metadata = campaign.FindChild(0, kMetadata);
    PlayerSetUpPending = !RunPlayerSetUp(metadata.FindChild(0, kInitPlayer));
    // Once the script has run, the pending node is emptied, so a set-up left over from an earlier
    // start cannot run later.
    PendingPlayerSetUp = PlayerSetUpPending ? metadata.FindChild(0, kInitPlayer) : EZNode::GetNullNode();

    // 9. The prefixes.
    CampaignPrefix = PrefixOf(campaign, "Campaign prefix");
    // Both prefixes must stand before the steps below: CampaignPrefix names the subpalette files
    // here and the entity instance files in EntityInstanceFileName, and ResolveString tries the
    // kernel's prefix before the campaign's.
    KernelPrefix = PrefixOf(kernel, "Kernel prefix");

    // 10. to 13. The subpalettes; the bitmap goes with this scope on every
    // path.
    ZBitmap colours;
    {
        // With the prefix "Foo_" the pair is Foo_Subpalettes.zdd and Foo_Subpalettes.bmp.
        const ZString treeName = CampaignPrefix + ZString("Subpalettes.zdd");
        const ZString bitmapName = CampaignPrefix + ZString("Subpalettes.bmp");
        const EZNode tree = *cache->GetOrLoad(Hashed(treeName.GetText()));
        // A missing bitmap is logged and does not stop the start; the sheets are then loaded with
        // the bitmap as it stands.
        if (!colours.LoadFromFile(bitmapName.GetText()))
            ZLog::LogLine(ZTempString::Format("Campaign start: no %s; sprites keep their colours.",
                                              bitmapName.GetText()));
        ZSpriteSheets::Load(tree, colours);
        // Either entity may be null here, as a start can come before a map load has made them. The
        // casts give both the one type the list needs.
        for (ZEntity* entity : {static_cast<ZEntity*>(World), static_cast<ZEntity*>(DynWorld)})
            if (ZRenderableComponent* renderable = entity ? entity->GetComponent<ZRenderableComponent>() : nullptr)
                renderable->ResetShaders();
        // Every campaign's atlas uses the same id, so the old one is let go before the new one is
        // acquired under it.
        ReleaseCampaignAtlas();
        if (ZTextureMgr* textures = ZTextureMgr::GetExisting())
            CampaignAtlasHeld = textures->AcquireTexture(bitmapName.GetText(), SubpaletteAtlasId()) != nullptr;
        SubpaletteTable::Get().Load(tree);
    }

    // 14. Sprites take the new colours.
    const auto rebind = [](ZEntity* entity) {
        // Find is called for its effect on the sprite, so its result is not used. It must come
        // after the sheets are loaded above.
        if (ZSpriteComponent* sprite = entity ? entity->GetComponent<ZSpriteComponent>() : nullptr)
            ZSpriteSheets::Find(sprite);
    };
    for (ZEntity* entity : EntityList)
        rebind(entity);
    for (const auto& entry : EntityMap)
        rebind(entry.value);
    // The player is passed on its own, so it is covered even if neither collection holds it.
    rebind(GetPlayer());

    // 15. to 18.
    if (!loadWorld)
        return;
    // A quick start passes loadWorld as false and does not get here; it loads its own map and room
    // afterwards.
    const EZNode& entry = metadata.FindChild(0, kEntry);
    LoadMap(ZString(TextOf(entry, "MapName")));
    // The load is forced because the entry room may have the same coordinates as the room held as
    // current, which would otherwise end the call at once.
    LoadRoomEntities(ZString(TextOf(entry, "MapX")).ToInt(), ZString(TextOf(entry, "MapY")).ToInt(), true, false);
    if (PlayerBase* player = GetPlayer())
    {
        // No start point is chosen in advance here, unlike in the quick start, which passes its
        // best one.
        ZArray<ZHandle> none;
        PlacePlayerAtStartPoint(none, player, true, ZHashedString());
    }
}

bool OstrelGame::RunPlayerSetUp(const EZNode& setUp)
{
    PlayerBase* player = GetPlayer();
    ZScriptComponent* script = player ? player->GetComponent<ZScriptComponent>() : nullptr;
    // False means that the script has not run, and StartCampaign then keeps it pending. A player
    // without a script or a data component counts as not ready.
    if (!script || !player->GetComponent<ZDataComponent>())
        return false;
    const ZHandle self = ZHandle::FromObject(static_cast<ZEntity*>(player));
    script->RunWorldScript(setUp, self, self);
    // The player is fetched again because the script may have removed or replaced it; the old
    // pointer must not be used past this point.
    if (PlayerBase* still = GetPlayer())
    {
        ZEntity::FinishLoad(still, still->GetNameId(), ZHandle());
        still->ResetJumpAbilities();
    }
    // True even if the script left no player: it has run and must not run a second time.
    return true;
}

// Leaves the old room, finds the area round the new one, and queues and spawns the entities of
// every room in that area. The refusals all come before the first change, so false means that the
// world is as it was.
bool OstrelGame::LoadRoomEntities(i32 roomX, i32 roomY, bool force, bool namedOnly)
{
    // 1.
    if (!force && roomX == Map.CurrentRoomX && roomY == Map.CurrentRoomY)
        return false;
    // A room's area ends one room past it; past the largest coordinate no
    // area can end, so no room there is entered.
    if (roomX == INT32_MAX || roomY == INT32_MAX)
    {
        ZLog::LogLine(ZTempString::Format("Room entities: room (%d, %d) lies at the edge of the coordinates; it is "
                                          "not entered.",
                                          roomX, roomY));
        return false;
    }
    // A room the map does not have has no tiles, no area and nothing to
    // stand on: the world stays as it is.
    if (!Map.HasRoom(roomX, roomY))
    {
        const char* name = Map.MapName.GetText() ? Map.MapName.GetText() : "";
        ZLog::LogLine(ZTempString::Format("Room entities: the map \"%s\" has no room (%d, %d); it is not entered.",
                                          name, roomX, roomY));
        return false;
    }
    // 2.
    PlayerBase* player = GetPlayer();
    // The player outlives the room change but its base may not, so a loose attachment is undone
    // before the entities are destroyed. A hard attachment is kept.
    if (ZBasingComponent* basing = player ? player->GetComponent<ZBasingComponent>() : nullptr)
        if (basing->Base && !basing->HardAttach)
        {
            if (ZBasingComponent* base = basing->Base->GetComponent<ZBasingComponent>())
                base->OnUnbased(player);
            // Cleared even when the base has no basing component of its own to be told.
            basing->Base = nullptr;
        }
    // 3. and 4.
    DestroyAllEntities(false);
    // The current room changes only after the old entities are gone: OnEntityRemoved measures
    // positions and files records by it, and would use the wrong room if these lines came first.
    Map.CurrentRoomX = roomX;
    Map.CurrentRoomY = roomY;

    // 5. and 6.
    i32 region[4] = {roomX, roomY, roomX + 1, roomY + 1};
    // The map's own colour and tune hold unless an area below replaces them.
    ZColor32 clear = Map.BackColour;
    ZString music = Map.MusicName;
    static const ZHashedString kBGMusic("BGMusic"), kName("Name");
    for (const MapPlacement& area : Map.Placements)
    {
        // Right and Bottom are the first room outside: an area with Left 2 and Right 4 holds
        // columns 2 and 3. The search does not stop at a match, so the last area that holds the
        // room gives the region.
        if (!(area.Left <= roomX && roomX < area.Right && area.Top <= roomY && roomY < area.Bottom))
            continue;
        region[0] = area.Left;
        region[1] = area.Top;
        region[2] = area.Right;
        region[3] = area.Bottom;
        // An area without a colour leaves the one found so far, which may come from an earlier
        // area that also holds the room.
        if (area.HasBackColour)
            clear = area.BackColour;
        const EZNode& tune = area.Data.FindChild(0, kBGMusic);
        if (const ZString* name = tune.FindValue(kName))
            music = *name;
    }

    // 7. and 8.
    if (ZRenderer* renderer = ZRenderer::GetExisting())
        if (ZRenderPass* pass = renderer->FindPass(ZHashedString("Clear Pass")))
            pass->clearColorValue = (static_cast<u32>(clear.alpha) << 24) | (static_cast<u32>(clear.red) << 16) |
                                    (static_cast<u32>(clear.green) << 8) | clear.blue;
    // The tune is played through a component of the player, so without a player it is not changed
    // here.
    if (BGMusicComponent* bgm = player ? player->GetComponent<BGMusicComponent>() : nullptr)
        bgm->SetTune(music);

    // 9. Bounds in pixels of the room's frame, worked out wide so that no
    // area can wrap them.
    for (i32 i = 0; i < 4; ++i)
        Map.PreviousBounds[i] = Map.AreaBounds[i];
    // The current room's top left corner is (0, 0). For room x 5 in an area from 3 to 7, left is
    // (3 - 5) * 256 = -512 and right is -512 + 4 * 256 = 512.
    const f64 left = (static_cast<f64>(region[0]) - roomX) * kRoomWidth;
    const f64 top = (static_cast<f64>(region[1]) - roomY) * kRoomHeight;
    // The order is top, bottom, left, right, unlike region, which holds left, top, right, bottom.
    Map.AreaBounds[0] = static_cast<f32>(top);
    Map.AreaBounds[1] = static_cast<f32>(top + (static_cast<f64>(region[3]) - region[1]) * kRoomHeight);
    Map.AreaBounds[2] = static_cast<f32>(left);
    Map.AreaBounds[3] = static_cast<f32>(left + (static_cast<f64>(region[2]) - region[0]) * kRoomWidth);

    // 10. and 11. Only the rooms the map holds inside the region are
    // visited, in x then y order.
    StartPoints.Clear();
    // Records are kept on the world entity, so this is null when there is none.
    DynEntRecComponent* records = World ? World->GetComponent<DynEntRecComponent>() : nullptr;
    for (auto& column : Map.Columns)
    {
        // Walking the map's own columns keeps the work to rooms that exist, however wide the area
        // is.
        if (column.key < region[0] || column.key >= region[2])
            continue;
        for (auto& room : column.value)
        {
            if (room.key < region[1] || room.key >= region[3])
                continue;
            const RoomCoord home{column.key, room.key};
            for (u32 id : room.value.EntityIds)
            {
                // Ids are queued and nothing is created yet, so the home rooms of the whole area
                // are known when OnEntitySpawned looks up the first of them.
                PendingInstanceIds.Add(id);
                // An id listed in two rooms keeps the room visited last as its home.
                EntityHomeRooms.FindOrInsert(id) = home;
            }
            DynEntRecStore::FindRecords(records, Map.CampaignId.GetValue(), Map.MapId.GetValue(), EntityHomeRooms,
                                        home, PendingRecords);
        }
    }

    // 12. to 14.
    RebuildWorldLayers(region[0], region[1], region[2], region[3], ZArray<i32>());
    // Spawning follows the rebuilt layers, so new entities meet the tiles of the new area.
    SpawnPendingRoomEntities(namedOnly);
    // Written after the spawning, so code that runs during a creation still reads the area before
    // this one.
    for (i32 i = 0; i < 4; ++i)
        Map.AreaRooms[i] = region[i];
    return true;
}

bool OstrelGame::EntityInstanceFileName(u32 instanceId, ZString& out) const
{
    char name[256];
    const char* prefix = CampaignPrefix.GetText() ? CampaignPrefix.GetText() : "";
    // The result is the length the full name needs, so 256 or more means that it was cut, and a
    // cut name could match the wrong file. With the prefix "Foo_", id 42 gives
    // Foo_EntInst_0000002a.zdd.
    const int length = std::snprintf(name, sizeof(name), "%sEntInst_%08x.zdd", prefix, instanceId);
    if (length < 0 || static_cast<size_t>(length) >= sizeof(name))
    {
        ZLog::LogLine(ZTempString::Format("Room entities: the instance file name of %08x under the campaign prefix "
                                          "does not fit; no entity is made from it.",
                                          instanceId));
        return false;
    }
    if (!IsContainedContentName(name, "Room entities"))
        return false;
    // Written on success only; after a false result the caller's string is unchanged.
    out = ZString(name);
    return true;
}

void OstrelGame::SpawnPendingRoomEntities(bool namedOnly)
{
    static const ZHashedString kName("Name");
    ZDataFileCache* cache = ZDataFileCache::GetInstance();
    // Without a player the entities are created with an empty context handle.
    const ZHandle context = GetPlayer() ? Player : ZHandle();
    const auto make = [&](u32 fileId, u32 guid) -> bool {
        // The definition is loaded just to see whether it has a Name child. False here means "not
        // now": the entry goes back to its list for a later call without the filter.
        if (namedOnly && cache->GetOrLoad(ZHashedString::FromValue(fileId))->FindChild(0, kName).IsNull())
            return false;
        if (ZEntity* entity = CreateEntity<ZEntity>(fileId, context, guid))
            EntityList.Add(entity);
        // True even when the creation gave no entity, so a failed entry is dropped and not tried
        // again.
        return true;
    };
    // Copies: the creations may reach these lists through the hooks.
    const ZArray<u32> ids = PendingInstanceIds;
    const ZArray<DynEntRecord> records = PendingRecords;
    // Emptied before the first creation, so that a nested call does not make the same entities
    // again and entries queued meanwhile are not wiped.
    PendingInstanceIds.Clear();
    PendingRecords.Clear();
    ZArray<u32> keptIds;
    ZArray<DynEntRecord> keptRecords;
    for (u32 id : ids)
    {
        ZString name;
        // An id without a usable file name is dropped, not kept for later.
        if (!EntityInstanceFileName(id, name))
            continue;
        // Placed instances are created without a GUID of their own, while the records below bring
        // back the one they were saved with.
        if (!make(ZHashedString(name.GetText()).GetValue(), ZGUIDComponent::kNoGUID))
            keptIds.Add(id);
    }
    for (const DynEntRecord& record : records)
        if (!make(record.DefinitionId, record.GUID))
            keptRecords.Add(record);
    // Added to the list, not assigned to it, because the creations may have queued new entries
    // there.
    for (u32 id : keptIds)
        PendingInstanceIds.Add(id);
    for (const DynEntRecord& record : keptRecords)
        PendingRecords.Add(record);
}

void OstrelGame::OnEntitySpawned(ZEntity* entity)
{
    ZSpatialComponent* spatial = entity ? entity->GetComponent<ZSpatialComponent>() : nullptr;
    ZGUIDComponent* guid = entity ? entity->GetComponent<ZGUIDComponent>() : nullptr;
    if (!spatial || !guid)
        return;
    const RoomCoord current{Map.CurrentRoomX, Map.CurrentRoomY};
    // An entity at x 10 whose home is one room to the right of the current one is moved to x 266.
    // One without a known home counts as being in the current room: it moves by nothing, but its
    // history is still reset.
    const auto* home = EntityHomeRooms.FindNode(guid->GetGUID());
    const RoomCoord room = home ? home->value : current;
    MoveByRooms(spatial, static_cast<f64>(room.X) - current.X, static_cast<f64>(room.Y) - current.Y);
}

// A live entity stands relative to the current room, and its saved state
// holds it relative to its own room, as its removal leaves it: an entity of
// a neighbouring room is moved to its room's place while its state is
// stored, and back, so that a save made in one room does not move the next
// room's entities by a room when it is loaded.
void OstrelGame::PrepareForceSave()
{
    const RoomCoord current{Map.CurrentRoomX, Map.CurrentRoomY};
    // The live entities are listed first, so the walk below does not depend on that collection
    // staying unchanged while states are stored.
    ZArray<ZEntity*> entities;
    for (const auto& entry : ZEntity::LiveEntities)
        entities.Add(entry.key);
    for (ZEntity* entity : entities)
    {
        ZSpatialComponent* spatial = entity->GetComponent<ZSpatialComponent>();
        ZGUIDComponent* guid = entity->GetComponent<ZGUIDComponent>();
        const auto* home = spatial && guid ? EntityHomeRooms.FindNode(guid->GetGUID()) : nullptr;
        // Without a home room, or with the current room as home, the position is already the one
        // to store.
        if (!home || (home->value.X == current.X && home->value.Y == current.Y))
        {
            ZEntity::StoreSavedState(entity);
            continue;
        }
        // The exact position is kept and put back, since moving by the same distance twice could
        // lose f32 digits.
        const ZVector3 at = spatial->Current.Position;
        // The reverse of the move in OnEntitySpawned: with the home one room to the right, x 266
        // is stored as 10.
        MoveByRooms(spatial, -(static_cast<f64>(home->value.X) - current.X),
                    -(static_cast<f64>(home->value.Y) - current.Y));
        ZEntity::StoreSavedState(entity);
        spatial->Current.Position = at;
        // MoveByRooms restarted the history at the stored place, so it is restarted again at the
        // live one.
        spatial->ResetTransformHistory();
    }
}

void OstrelGame::OnEntityRemoved(ZEntity* entity)
{
    // The world entity going: nothing removed after it is recorded into it,
    // whichever order the entities go in.
    if (entity && entity == static_cast<ZEntity*>(World))
        World = nullptr;
    ZGUIDComponent* guidComponent = entity ? entity->GetComponent<ZGUIDComponent>() : nullptr;
    if (!guidComponent)
        return;
    // A permanently dead entity gets no record, so this step does not bring it back with the room.
    if (ZDeleteComponent* deletion = entity->GetComponent<ZDeleteComponent>())
        if (deletion->IsPermanentlyDead())
            return;
    const u32 guid = guidComponent->GetGUID();
    const RoomCoord current{Map.CurrentRoomX, Map.CurrentRoomY};
    // Entities with an assigned GUID are not in the map's lists, so a record is what lets a later
    // load of the room make them again.
    if (ZGUIDComponent::IsAssignedGUID(guid))
    {
        DynEntRecord record;
        record.DefinitionId = entity->GetNameId();
        record.GUID = guid;
        // World is already null when the world entity itself is the one going, so it is not
        // recorded either.
        if (World && entity != World)
            DynEntRecStore::AppendRecord(World->GetComponent<DynEntRecComponent>(), Map.CampaignId.GetValue(),
                                         Map.MapId.GetValue(), current, record);
        // This must come before the lookup below. The record is filed under the current room, and
        // with the home entry gone the position stays relative to that same room.
        EntityHomeRooms.Erase(guid);
    }
    if (ZSpatialComponent* spatial = entity->GetComponent<ZSpatialComponent>())
    {
        const auto* home = EntityHomeRooms.FindNode(guid);
        const RoomCoord room = home ? home->value : current;
        // Undoes the move of OnEntitySpawned for an entity that still has a home room, so its
        // position is again relative to that room and the next spawn can add the distance afresh.
        MoveByRooms(spatial, -(static_cast<f64>(room.X) - current.X), -(static_cast<f64>(room.Y) - current.Y));
    }
}
