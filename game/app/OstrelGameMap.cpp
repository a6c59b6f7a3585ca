// Map loading: the campaign lists to palettes, the palettes' sheets into
// the world tile atlas, one swatch per palette, the map file and the
// player of the map's kind.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "components/ZRenderableComponent.h"
#include "components/ZSpriteComponent.h"
#include "core/ZFileUtil.h"
#include "core/ZLog.h"
#include "core/ZTempString.h"
#include "entity/ZDataComponent.h"
#include "entity/ZEntityCreation.h"
#include "game/app/OstrelGame.h"
#include "game/world/GameEntities.h"
#include "game/world/OpenedTiles.h"
#include "platform/ZPlatform.h"
#include "render/ZBitmap.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZTextureMgr.h"

namespace
{
// Used when neither MaxAtlasSide nor the renderer gives a positive limit.
constexpr i32 kDefaultMaxAtlasSide = 8192;

const ZHashedString& Key(const char* text)
{
    // Keys are few and fixed; each is hashed once.
    static ZMap<ZString, ZHashedString> keys;
    const ZString name(text);
    if (const auto* node = keys.FindNode(name))
        return node->value;
    keys.Insert(name, ZHashedString(text));
    // Looked up again so that the reference points into the static table and not at something
    // local to this call.
    return keys.FindNode(name)->value;
}

// Never returns null: a missing key reads as "", so results can go straight to strcmp and
// EqualNoCase. The text belongs to the node and must not outlive it.
const char* Value(const EZNode& node, const char* key)
{
    const ZString* value = node.FindValue(Key(key));
    return value && value->GetText() ? value->GetText() : "";
}

// Tells a missing key from an empty value, which Value cannot.
bool HasValue(const EZNode& node, const char* key)
{
    return node.FindValue(Key(key)) != nullptr;
}

// A file named by the campaign's lists; a name that would leave the
// content is refused (one log line) and read as no file.
ZString ContentFile(const EZNode& node, const char* key, const char* use)
{
    const char* name = Value(node, key);
    return ZString(IsContainedContentName(name, use) ? name : "");
}

bool EqualNoCase(const char* a, const char* b)
{
    return strcasecmp(a, b) == 0;
}

// Packs at one side; false when a sheet does not fit. With skip, a sheet
// that does not fit is left out and the packing goes on.
bool PackAt(const ZArray<AtlasPlacement>& sizes, i32 side, bool skip, ZArray<AtlasPlacement>& out)
{
    // Fills rows from left to right in the order given. With side 128, the sheets 64x64, 64x32 and
    // 64x64 land at (0, 0), (64, 0) and (0, 64): the third would reach x = 192, so it opens a row
    // below the tallest sheet of the first.
    out.Clear();
    // 64-bit, so that adding a sheet's size to a position cannot overflow before it is compared
    // with the side.
    i64 x = 0, y = 0, rowHeight = 0;
    bool all = true;
    for (const AtlasPlacement& size : sizes)
    {
        AtlasPlacement placed;
        placed.width = size.width;
        placed.height = size.height;
        // A sheet without a size still gets an entry that counts as placed. Whenever the function
        // runs to its end, out has one entry per sheet in the same order, and LoadMap relies on
        // these indices.
        if (size.width <= 0 || size.height <= 0)
        {
            placed.width = 0;
            placed.height = 0;
            placed.placed = true;
            out.Add(placed);
            continue;
        }
        bool fits = size.width <= side && size.height <= side;
        if (fits && x + size.width > side)
        {
            // The sheet opens the next row; the row above ends at its own
            // tallest sheet.
            if (y + rowHeight + size.height <= side)
            {
                y += rowHeight;
                x = 0;
                rowHeight = 0;
            }
            else
            {
                // The position stays in the current row, so with skip a later, narrower sheet can
                // still use the space left there.
                fits = false;
            }
        }
        // The width test alone is not enough: in a row that starts at y = 64 of a side of 128, a
        // sheet 100 high would end at 164.
        if (fits && y + size.height > side)
            fits = false;
        if (!fits)
        {
            all = false;
            if (!skip)
                return false;
            out.Add(placed);
            continue;
        }
        placed.x = static_cast<i32>(x);
        placed.y = static_cast<i32>(y);
        placed.placed = true;
        out.Add(placed);
        x += size.width;
        if (size.height > rowHeight)
            rowHeight = size.height;
    }
    return all;
}
} // namespace

// Returns the side of the square atlas and fills in one placement per sheet. It starts at the
// smallest power of two whose area could hold the sheets and doubles while the rows do not fit.
// Two sheets of 256x256 and one of 256x128 have an area of 163840, so the search starts at 512,
// where they fit at once.
i32 PackTileAtlas(const ZArray<AtlasPlacement>& sizes, i32 maxSide, ZArray<AtlasPlacement>& out, bool& overflow)
{
    overflow = false;
    // Keeps the side at 1 or more, since LoadMap divides by it.
    if (maxSide < 1)
        maxSide = 1;
    // The summed areas count up to the largest atlas's (no sum of sheet
    // sizes can overflow so).
    const i64 largestArea = static_cast<i64>(maxSide) * maxSide;
    i64 area = 0;
    for (const AtlasPlacement& size : sizes)
        if (size.width > 0 && size.height > 0 && area < largestArea)
            area = std::min(area + static_cast<i64>(size.width) * size.height, largestArea);
    i64 side = 1;
    while (side * side < area && side < maxSide)
        side *= 2;
    // Doubling can step past a limit that is no power of two: with a limit of 3000 and an area of
    // 5,000,000 the side goes from 2048 to 4096 and is cut to 3000.
    if (side > maxSide)
        side = maxSide;
    while (!PackAt(sizes, static_cast<i32>(side), false, out))
    {
        if (side * 2 > maxSide)
        {
            // No larger side is allowed, so the sheets are packed once more with skip. Those that
            // do not fit come out unplaced, and the caller learns of it through overflow.
            overflow = true;
            PackAt(sizes, static_cast<i32>(side), true, out);
            break;
        }
        side *= 2;
    }
    return static_cast<i32>(side);
}

// Returns false only when this name is already loaded, true after any other call, even if no
// definition or file was found. This comparison minds case, while the definitions below are
// matched without it.
bool OstrelGame::LoadMap(const ZString& mapName)
{
    const char* name = mapName.GetText() ? mapName.GetText() : "";
    const char* loaded = Map.MapName.GetText() ? Map.MapName.GetText() : "";
    if (std::strcmp(name, loaded) == 0)
        return false;

    // 2. A fresh map of the name.
    Map.Clear();
    Map.MapName = mapName;
    Map.MapId = ZHashedString(name);

    // 3. The map's definitions and, through their swatches, its palettes.
    ZArray<ZString> paletteNames;
    ZString mapFile;
    ZString backColour;
    const EZNode* lastMap = nullptr;
    for (const EZNode& map : Maps)
    {
        // An empty name matches no definition, so it loads a map with no palettes and no file.
        if (!name[0] || !EqualNoCase(Value(map, "Name"), name))
            continue;
        // If several definitions share the name, the palettes of all of them are gathered, but the
        // map file, the back colour and the metadata come from the last. MapHasRoom picks the file
        // by the same rule.
        lastMap = &map;
        for (const EZNode& swatchRef : map.GetChildren())
        {
            if (swatchRef.GetName() != Key("Swatch") || !HasValue(swatchRef, "Name"))
                continue;
            for (const EZNode& swatch : Swatches)
            {
                if (!EqualNoCase(Value(swatch, "Name"), Value(swatchRef, "Name")))
                    continue;
                for (const EZNode& paletteRef : swatch.GetChildren())
                    if (paletteRef.GetName() == Key("Palette") && HasValue(paletteRef, "Name"))
                        paletteNames.Add(ZString(Value(paletteRef, "Name")));
            }
        }
        mapFile = ContentFile(map, "Src", "Map file");
        backColour = ZString(Value(map, "BackColor"));
    }

    // 4. The palettes' files, in palette order.
    ZArray<ZString> collisionFiles, customFiles, animationFiles, sheetFiles;
    for (const EZNode& palette : Palettes)
    {
        // The palette list is the outer loop, so its order decides the swatch order, not the order
        // in which the swatches name the palettes. A palette named twice is added twice. The four
        // file lists grow together, and one index means the same palette in each.
        for (const ZString& wanted : paletteNames)
        {
            if (std::strcmp(Value(palette, "Name"), wanted.GetText() ? wanted.GetText() : "") != 0)
                continue;
            collisionFiles.Add(ContentFile(palette, "Collision", "Palette collision file"));
            customFiles.Add(ContentFile(palette, "Custom", "Palette custom-tile file"));
            animationFiles.Add(ContentFile(palette, "Animation", "Palette animation file"));
            sheetFiles.Add(ContentFile(palette, "Src", "Palette tile sheet"));
        }
    }

    // 5. The back colour, also the clear colour of the world.
    Map.BackColour = ZColor32(0, 0, 0, 255);
    // Opaque black stays when the map names no colour.
    if (backColour.GetText() && backColour.GetText()[0])
        Map.BackColour = ZColor::ParseHex(backColour.GetText());
    if (ZRenderer* renderer = ZRenderer::GetExisting())
        if (ZRenderPass* clear = renderer->FindPass(ZHashedString("Clear Pass")))
            clear->clearColorValue = (static_cast<u32>(Map.BackColour.alpha) << 24) |
                                     (static_cast<u32>(Map.BackColour.red) << 16) |
                                     (static_cast<u32>(Map.BackColour.green) << 8) | Map.BackColour.blue;

    // 6. The world meshes ask their shaders afresh.
    for (ZEntity* entity : {static_cast<ZEntity*>(World), static_cast<ZEntity*>(DynWorld)})
        if (entity)
            if (ZRenderableComponent* renderable = entity->GetComponent<ZRenderableComponent>())
                renderable->ResetShaders();

    // 7. to 12. The atlas.
    static const ZHashedString kAtlasId("Texture_WorldTiles");
    ZTextureMgr* textures = ZTextureMgr::GetInstance();
    // The old atlas is released before a new one is asked for under the same id further down.
    textures->ReleaseTexture(kAtlasId);
    const u32 paletteCount = sheetFiles.Count();
    ZArray<ZBitmap*> sheets;
    ZArray<AtlasPlacement> sizes;
    for (u32 i = 0; i < paletteCount; ++i)
    {
        // A bitmap and a size are added for every palette, even when its file is missing or
        // unusable, so that the index i still matches the file lists.
        ZBitmap* sheet = new ZBitmap();
        AtlasPlacement size;
        const char* file = sheetFiles[i].GetText();
        if (file && file[0] && sheet->LoadFromFile(file))
        {
            // The sheets are copied into an 8-bit atlas, so just those with one byte per pixel are
            // given a size.
            if (sheet->bytesPerPixel == 1)
            {
                size.width = sheet->width;
                size.height = sheet->height;
            }
            else
            {
                ZLog::LogLine(ZTempString::Format("LoadMap: %s is not an 8-bit tile sheet; it is left out.", file));
            }
        }
        sheets.Add(sheet);
        sizes.Add(size);
    }
    // The setting wins, then the renderer's limit, then the default.
    i32 maxSide = MaxAtlasSide;
    if (maxSide <= 0)
    {
        ZRenderer* renderer = ZRenderer::GetExisting();
        maxSide = renderer ? renderer->GetMaxTextureSize() : 0;
        if (maxSide <= 0)
            maxSide = kDefaultMaxAtlasSide;
    }
    ZArray<AtlasPlacement> placements;
    bool overflow = false;
    const i32 side = PackTileAtlas(sizes, maxSide, placements, overflow);
    if (overflow)
        ZPlatform::ShowMessageBox("Dev Error", "Dev Error: Texture atlas out of space.", ZMessageBoxIcon::Error);

    ZBitmap atlas;
    atlas.CreateDIB(side, side, 1, 8);
    // The atlas holds palette indices; its colours must be in place before GetPixel turns them
    // into colours below.
    ZPalette::Load(atlas);
    for (u32 i = 0; i < paletteCount; ++i)
        if (placements[i].placed && placements[i].width > 0)
            ZBitmap::CopyRows(*sheets[i], atlas, placements[i].x, placements[i].y, placements[i].width,
                              placements[i].height);
    SetDefaultSubpaletteColors(atlas);
    if (ZTexture* texture = textures->AcquireBlankTexture(kAtlasId, side, side))
    {
        u32 pitch = 0;
        if (u8* bits = static_cast<u8*>(texture->LockRect(&pitch)))
        {
            for (i32 y = 0; y < side; ++y)
            {
                // Rows are stepped by the texture's own pitch, which may be larger than side * 4.
                u8* row = bits + static_cast<size_t>(y) * pitch;
                for (i32 x = 0; x < side; ++x)
                {
                    const ZColor32 c = atlas.GetPixel(x, y);
                    // Each pixel is written as blue, green, red, alpha.
                    row[x * 4 + 0] = c.blue;
                    row[x * 4 + 1] = c.green;
                    row[x * 4 + 2] = c.red;
                    row[x * 4 + 3] = c.alpha;
                }
            }
            texture->UnlockRect();
        }
    }

    // 13. One swatch per palette; a palette whose sheet found no room keeps
    // its place, so later swatch indices stay those of the map file.
    const f32 texel = 1.0f / static_cast<f32>(side);
    for (u32 i = 0; i < paletteCount; ++i)
    {
        TileSwatch swatch;
        swatch.AtlasU = static_cast<f32>(placements[i].x) * texel;
        swatch.AtlasV = static_cast<f32>(placements[i].y) * texel;
        swatch.TexelU = texel;
        swatch.TexelV = texel;
        swatch.InAtlas = placements[i].placed;
        // The three extra files are optional: an empty name, also one that ContentFile refused,
        // leaves that part of the swatch as it was built.
        if (collisionFiles[i].GetText() && collisionFiles[i].GetText()[0])
            TileSwatch::ReadTypeGrid(collisionFiles[i].GetText(), swatch);
        if (customFiles[i].GetText() && customFiles[i].GetText()[0])
            TileSwatch::ReadCustomTiles(customFiles[i].GetText(), swatch);
        if (animationFiles[i].GetText() && animationFiles[i].GetText()[0])
            TileSwatch::ReadAnimations(animationFiles[i].GetText(), swatch);
        RoomMap::AppendSwatch(Map.Swatches, swatch);
    }

    // 14. The map file, with the walls the journey opened open again.
    Map.ReadMapFile(mapFile.GetText());
    // Has to follow the read, as it changes the tiles the file has just brought in.
    OpenedTiles::Reopen(Map);

    // 15. and 16. The player of the map's kind.
    const EZNode& mapNode = lastMap ? *lastMap : EZNode::GetNullNode();
    // A map with no definition goes through the null node, where no "Overworld" is found, and so
    // gets the side-view player.
    const EZNode& metadata = mapNode.FindChild(0, Key("Metadata"));
    const bool overworld = !metadata.FindChild(0, Key("Overworld")).IsNull();
    PlayerBase* player = GetPlayer();
    u32 mapPlayerId = 0, sidePlayerId = 0;
    MapPlayer::StaticTypeId(&mapPlayerId);
    ::Player::StaticTypeId(&sidePlayerId);
    // A player of the right kind is kept as it is across the change of map; a new one is made if
    // there is none or its kind does not match.
    if (!player || (overworld && !player->IsA(mapPlayerId)) || (!overworld && !player->IsA(sidePlayerId)))
    {
        if (player)
        {
            // The data must be taken before the destroy, while the player's data component can
            // still be read.
            CarryPlayerData(player);
            ZEntity::Destroy(player);
        }
        Player = ZHandle();
        ZEntity* made = overworld
                            ? static_cast<ZEntity*>(CreateEntity<MapPlayer>(
                                  ZHashedString("QJ_Mapfarer.zdd").GetValue(), ZHandle(), 0xFFFFFFFFu))
                            : static_cast<ZEntity*>(CreateEntity<::Player>(
                                  ZHashedString("QJ_Stickman.zdd").GetValue(), ZHandle(), 0xFFFFFFFFu));
        if (made)
        {
            Player = ZHandle::FromObject(made);
            // The static cast below is valid only for an entity of the expected kind, so what was
            // made is checked first.
            if (made->IsA(overworld ? mapPlayerId : sidePlayerId))
            {
                PlayerBase* created = static_cast<PlayerBase*>(made);
                created->InitComponents();
                created->ResetJumpAbilities();
            }
            // The carried values go on before a pending set-up runs, so the set-up works on a
            // player that already has them.
            ApplyCarriedPlayerData(made);
        }
        // The campaign's start found no player that takes the set-up: the
        // set-up is this one's if it takes it.
        if (PlayerSetUpPending)
        {
            const EZNode setUp = PendingPlayerSetUp;
            // If this player does not take the set-up either, it stays pending for the next one
            // that LoadMap makes.
            if (RunPlayerSetUp(setUp))
            {
                PlayerSetUpPending = false;
                PendingPlayerSetUp = EZNode::GetNullNode();
            }
        }
    }

    // 17. The map's metadata.
    if (GetPlayer())
    {
        // Read only when there is a player; otherwise these fields stay as they were before this
        // step.
        const EZNode& music = metadata.FindChild(0, Key("BGMusic"));
        const EZNode& sprite = metadata.FindChild(0, Key("Sprite"));
        const EZNode& underwater = metadata.FindChild(0, Key("Underwater"));
        Map.MusicName = ZString(music.IsNull() ? "" : Value(music, "Name"));
        Map.SpriteName = ZString(sprite.IsNull() ? "" : Value(sprite, "Name"));
        Map.IsSafe = !metadata.FindChild(0, Key("Safe")).IsNull();
        Map.IsUnderwater = !underwater.IsNull();
        // Toxic needs the "Underwater" entry, so a toxic map is also an underwater one. The value
        // is matched without case.
        Map.IsToxic = !underwater.IsNull() && EqualNoCase(Value(underwater, "Toxic"), "true");
    }

    // 18.
    for (ZBitmap* sheet : sheets)
        delete sheet;
    return true;
}

// Answers for the loaded map from memory and for another by reading its file into a temporary
// RoomMap, without disturbing the current map. An empty name has no rooms.
bool OstrelGame::MapHasRoom(const ZString& mapName, i32 roomX, i32 roomY)
{
    const char* name = mapName.GetText() ? mapName.GetText() : "";
    const char* loaded = Map.MapName.GetText() ? Map.MapName.GetText() : "";
    if (!name[0])
        return false;
    if (std::strcmp(name, loaded) == 0)
        return Map.HasRoom(roomX, roomY);
    // Each name's file is read once and its room list kept. A map without a usable file keeps an
    // empty list, so it is not tried again and the answer stays false.
    if (!ProbedMapRooms.FindNode(mapName))
    {
        // The map file LoadMap would read: the last entry of the name.
        ZString mapFile;
        for (const EZNode& map : Maps)
            if (EqualNoCase(Value(map, "Name"), name))
                mapFile = ContentFile(map, "Src", "Map file");
        ZArray<RoomCoord> rooms;
        if (mapFile.GetText() && mapFile.GetText()[0])
        {
            RoomMap probe;
            probe.ReadMapFile(mapFile.GetText());
            // The rooms are nested: the outer key is X, the inner one Y.
            for (const auto& column : probe.Columns)
                for (const auto& room : column.value)
                    rooms.Add(RoomCoord{column.key, room.key});
        }
        ProbedMapRooms.Insert(mapName, rooms);
    }
    for (const RoomCoord& room : ProbedMapRooms.FindNode(mapName)->value)
        if (room.X == roomX && room.Y == roomY)
            return true;
    return false;
}

// Adds to the carried data without emptying it first, so values from an earlier player with other
// data remain. ResetGame clears it when the player is destroyed.
void OstrelGame::CarryPlayerData(ZEntity* from)
{
    const ZDataComponent* data = from ? from->GetComponent<ZDataComponent>() : nullptr;
    if (!data)
        return;
    for (auto it = data->GetData().Begin(); it.IsValid(); it.Next())
        CarriedPlayerData.Insert(it.Key(), it.Value());
}

void OstrelGame::ApplyCarriedPlayerData(ZEntity* to)
{
    ZDataComponent* data = to ? to->GetComponent<ZDataComponent>() : nullptr;
    if (!data)
        return;
    // Sets just the values the new player already has an entry for, since the two kinds of player
    // may differ. The rest stay carried, so a value the overworld player has no place for can
    // return to a later side-view player.
    for (auto it = CarriedPlayerData.Begin(); it.IsValid(); it.Next())
        if (data->HasDatum(it.Key()))
            data->SetDatum(it.Key(), it.Value());
}
