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
#include "game/world/RoomChanges.h"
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
}

} // namespace

void StartCampaignAtEntry(OstrelGame* game, const ZString& definition)
{
    if (!game)
        return;
    // The characters of an earlier start go first.
    StopDemo(game);
    game->StartCampaign(definition, true);
    GroupManager::FinishCurrentLoad();
    if (PlayerBase* player = game->GetPlayer())
        PlacePlayerAtStartPoint(game->StartPoints, player, true, ZHashedString());
    game->SetWorldVisible(true);
    if (!definition.EqualsNoCase(DemoContent::kCampaign))
        return;
    game->DemoRunning = true;

    // The characters.
    for (const char* name : DemoContent::kEntities)
    {
        ZEntity* entity = CreateEntity<ZEntity>(ZHashedString(name).GetValue(), ZHandle(), 0xFFFFFFFFu);
        if (entity)
        {
            // They belong to the entry room and go when the player leaves it.
            entities.Add(ZHandle::FromObject(entity));
            game->EntityList.Add(entity);
        }
        else
            ZLog::LogLine(ZTempString::Format("Demo: %s made no entity.", name));
    }
    StartDialog(game);
}

void StartDemo(OstrelGame* game)
{
    if (!game || game->DemoRunning)
        return;
    if (ZStreamMgr::GetInstance()->FindSource(DemoContent::kCampaign, false) < 0)
    {
        ZLog::LogLine(ZTempString::Format("Demo: no %s in the game's package; no demo.", DemoContent::kCampaign));
        return;
    }
    StartCampaignAtEntry(game, ZString(DemoContent::kCampaign));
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
}
