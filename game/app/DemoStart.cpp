#include "game/app/DemoStart.h"

#include <cstdlib>

#include "audio/ZAudioMgr.h"
#include "components/ZDialogConsumerComponent.h"
#include "components/ZSpriteComponent.h"
#include "core/EZNode.h"
#include "core/ZDataFileCache.h"
#include "core/ZHashedString.h"
#include "core/ZLog.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempString.h"
#include "core/ZTickManager.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityCreation.h"
#include "entity/ZScriptLogic.h"
#include "game/ZBaseGame.h"
#include "game/ZLanguageSetting.h"
#include "game/ZUIHooks.h"
#include "game/app/OstrelGame.h"
#include "game/display/SubpaletteTable.h"
#include "game/world/GameEntities.h"
#include "game/world/PlayerComponents.h"
#include "physics/ZSpatialComponent.h"
#include "render/ZBitmap.h"
#include "render/ZEffect.h"
#include "render/ZFont.h"
#include "render/ZFontDefs.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZShader.h"
#include "render/ZTextureMgr.h"

namespace
{
ZArray<ZHandle> entities;
ZHandle listener;
bool stringsRegistered = false;

// Opens the sign's dialog once the room has been seen for a while, then
// types and draws the listener's dialog once per frame, after the steps.
class DialogDriver : public ZTickable
{
public:
    DialogDriver(ZHandle speaker, ZHandle listener) : ZTickable(kPhaseLate), speaker(speaker), opening(listener) {}
    void Tick(f32 dt, u8 phase) override
    {
        if (waitLeft > 0.0f)
        {
            waitLeft -= dt;
            if (waitLeft <= 0.0f)
                RunActionNow(ZString("initdialog"), speaker, opening);
            return;
        }
        ZEntity* entity = DynamicCast<ZEntity>(ZHandleTable::GetInstance()->Resolve(listener));
        if (ZDialogConsumerComponent* consumer = entity ? entity->GetComponent<ZDialogConsumerComponent>() : nullptr)
        {
            consumer->UpdateTyping();
            consumer->Draw(0);
        }
    }
    void PostTick(f32 dt, u8 phase) override {}

    // Seconds before the dialog opens.
    f32 waitLeft = DemoContent::kDialogDelay;

private:
    ZHandle speaker;
    ZHandle opening;
};
DialogDriver* driver = nullptr;

// The frames' templates by name, until campaigns fill the table.
void RegisterDemoAttachmentTemplates()
{
    ZDataFileCache* cache = ZDataFileCache::GetInstance();
    for (const auto& entry : DemoContent::kAttachmentTemplates)
        cache->AddName(ZHashedString(entry[0]), ZHashedString(entry[1]));
}

ZHandle FindEntity(const char* name)
{
    const u32 id = ZHashedString(name).GetValue();
    for (const ZHandle& handle : entities)
        if (ZEntity* entity = DynamicCast<ZEntity>(ZHandleTable::GetInstance()->Resolve(handle)))
            if (entity->GetNameId() == id)
                return handle;
    return ZHandle();
}

void StartDialog(ZBaseGame* game)
{
    // The game's strings and the dialog's sounds.
    ZUIHooks* ui = ZUIHooks::Get();
    ui->AddStringFile(DemoContent::kStringsFile);
    ui->AddStringFile(DemoContent::kGameStringsFile);
    ui->SetDefaultPath(false);
    const char* language = ZHashedString::FromValue(game->Language).GetString();
    if (language && language[0] && game->Language != ZHashedString::kNullValue)
        ZLanguageSetting::Apply(language);
    stringsRegistered = true;
    ZHashedString soundGroup;
    game->GetSFXSoundGroupName(soundGroup);
    for (const char* sound : DemoContent::kSounds)
        ZAudioMgr::GetInstance()->CreateSound(ZTempString::Format("%s.wav", sound), ZHashedString(sound).GetValue(),
                                              soundGroup.GetValue(), false);

    const ZHandle speaker = FindEntity(DemoContent::kSpeaker);
    listener = FindEntity(DemoContent::kListener);
    if (speaker.GetId() == 0 || listener.GetId() == 0)
    {
        ZLog::LogLine("Dialog demo: the sign or its listener is missing; no dialog.");
        return;
    }
    driver = new DialogDriver(speaker, listener);
}

void StopDialog()
{
    delete driver;
    driver = nullptr;
    listener = ZHandle();
    if (ZAudioMgr* audio = ZAudioMgr::GetExisting())
        for (const char* sound : DemoContent::kSounds)
            audio->ReleaseSound(ZHashedString(sound).GetValue());
    stringsRegistered = false;
}

} // namespace

namespace
{
const ZHashedString kSubpaletteAtlas("Texture_Subpalette_Atlas");
bool subpaletteTextureHeld = false;

// The children named childName of the campaign's list node listName.
void FillList(const EZNode& campaign, const char* listName, const char* childName, ZArray<EZNode>& out)
{
    out.Clear();
    const EZNode& list = campaign.FindChild(0, ZHashedString(listName));
    const ZHashedString child(childName);
    for (const EZNode& entry : list.GetChildren())
        if (entry.GetName() == child)
            out.Add(entry);
}

// The campaign's subpalettes for tiles and sprites.
void LoadSubpalettes()
{
    EZNode table;
    ZBitmap colours;
    if (!table.LoadFile(DemoContent::kSubpaletteTable) || !colours.LoadFromFile(DemoContent::kSubpaletteBitmap))
    {
        ZLog::LogLine("Demo: the subpalette table did not load.");
        return;
    }
    SubpaletteTable::Get().Load(table);
    ZSpriteSheets::Load(table, colours);
    if (!subpaletteTextureHeld)
    {
        ZTextureMgr::GetInstance()->AcquireTexture(DemoContent::kSubpaletteBitmap, kSubpaletteAtlas);
        subpaletteTextureHeld = true;
    }
}

// The pixel row of the top of the first tile that collides in a column of
// the current room, searched from the second row down; the room's bottom
// when none does.
f32 FloorBelowTop(const RoomMap& map, i32 column)
{
    for (i32 ty = 1; ty < MapRoom::kHeight; ++ty)
        if (map.GetCollisionType(map.CurrentRoomX, map.CurrentRoomY, column, ty) != 0)
            return static_cast<f32>(ty * 8);
    return static_cast<f32>(MapRoom::kHeight * 8);
}

void PlacePlayer(OstrelGame* game)
{
    PlayerBase* player = game->GetPlayer();
    ZSpatialComponent* spatial = player ? player->GetComponent<ZSpatialComponent>() : nullptr;
    if (!spatial)
        return;
    // The stick figure is 16 pixels tall, standing on its position's
    // bottom half.
    const f32 x = static_cast<f32>(DemoContent::kPlayerColumn * 8 + 4);
    const f32 y = FloorBelowTop(game->Map, DemoContent::kPlayerColumn) - 8.0f;
    spatial->Current.Position = ZVector3(x, y, 0.0f);
    spatial->ResetTransformHistory();
}
} // namespace

void StartDemo(OstrelGame* game)
{
    if (!game || game->DemoRunning)
        return;
    EZNode definition;
    if (!definition.LoadFile(DemoContent::kCampaign))
    {
        ZLog::LogLine(ZTempString::Format("Demo: no %s in the game's package; no demo.", DemoContent::kCampaign));
        return;
    }
    game->DemoRunning = true;
    const EZNode& campaign = definition.FindChild(0, ZHashedString("Campaign"));
    FillList(campaign, "Maps", "Map", game->Maps);
    FillList(campaign, "Swatches", "Swatch", game->Swatches);
    FillList(campaign, "Palettes", "Palette", game->Palettes);
    LoadSubpalettes();

    // The entry map and room.
    const EZNode& entry = campaign.FindChild(0, ZHashedString("Metadata")).FindChild(0, ZHashedString("Entry"));
    const ZString* mapName = entry.FindValue(ZHashedString("MapName"));
    const ZString* roomX = entry.FindValue(ZHashedString("MapX"));
    const ZString* roomY = entry.FindValue(ZHashedString("MapY"));
    game->LoadMap(mapName ? *mapName : ZString());
    game->Map.CurrentRoomX = roomX ? std::atoi(roomX->GetText()) : 0;
    game->Map.CurrentRoomY = roomY ? std::atoi(roomY->GetText()) : 0;
    i32* area = game->Map.AreaRooms;
    area[0] = game->Map.CurrentRoomX;
    area[1] = game->Map.CurrentRoomY;
    area[2] = area[0] + 1;
    area[3] = area[1] + 1;
    // Area bounds in pixels of the current room's frame: top, bottom,
    // left, right.
    f32* bounds = game->Map.AreaBounds;
    bounds[0] = static_cast<f32>((area[1] - game->Map.CurrentRoomY) * 208);
    bounds[1] = static_cast<f32>((area[3] - game->Map.CurrentRoomY) * 208);
    bounds[2] = static_cast<f32>((area[0] - game->Map.CurrentRoomX) * 256);
    bounds[3] = static_cast<f32>((area[2] - game->Map.CurrentRoomX) * 256);
    for (int i = 0; i < 4; ++i)
        game->Map.PreviousBounds[i] = bounds[i];
    game->RebuildWorldLayers(area[0], area[1], area[2], area[3], ZArray<i32>());
    PlacePlayer(game);
    game->ResetCameraPositions();
    if (PlayerBase* player = game->GetPlayer())
        if (Cam2DComponent* cam = player->GetComponent<Cam2DComponent>())
            cam->SnapToTarget();
    game->SetWorldVisible(true);

    // The characters, and the templates their frames create.
    RegisterDemoAttachmentTemplates();
    for (const char* name : DemoContent::kEntities)
    {
        ZEntity* entity = CreateEntity<ZEntity>(ZHashedString(name).GetValue(), ZHandle(), 0xFFFFFFFFu);
        if (entity)
            entities.Add(ZHandle::FromObject(entity));
        else
            ZLog::LogLine(ZTempString::Format("Demo: %s made no entity.", name));
    }
    StartDialog(game);
}

void StopDemo(OstrelGame* game)
{
    if (game)
    {
        game->DemoRunning = false;
        game->DemoPending = false;
    }
    StopDialog();
    for (const ZHandle& handle : entities)
        if (ZEntity* entity = DynamicCast<ZEntity>(ZHandleTable::GetInstance()->Resolve(handle)))
            ZEntity::Destroy(entity);
    entities.Clear();
    ZSpriteSheets::Clear();
    SubpaletteTable::Get().Clear();
    if (subpaletteTextureHeld)
    {
        if (ZTextureMgr* textures = ZTextureMgr::GetExisting())
            textures->ReleaseTexture(kSubpaletteAtlas);
        subpaletteTextureHeld = false;
    }
}

ZString ResolveDemoString(ZHashedString file, ZHashedString section, ZHashedString key)
{
    if (!stringsRegistered)
        return ZString();
    return ZUIHooks::Get()->GetString(file, section, key);
}
