/*
 * Puts a small sprite scene and one dialog on screen and takes them down again. Start mounts the
 * package, makes the quad and shader, loads the subpalettes, aims the camera and creates the
 * entities; StartDialog then adds strings, sounds, render groups, font and backdrop and leaves the
 * rest to a DialogDriver that works from the tick. The state is held in file-level variables, so
 * one demo runs at a time and the getters answer from them. SetFactories has to come before Start.
 */
#include "game/standins/SpriteDemoStandIn.h"

#include "audio/ZAudioMgr.h"
#include "components/ZDialogBackdrop.h"
#include "components/ZDialogConsumerComponent.h"
#include "components/ZSpriteComponent.h"
#include "core/EZNode.h"
#include "core/ZDataFileCache.h"
#include "core/ZTickManager.h"
#include "core/ZHashedString.h"
#include "core/ZLog.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempString.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityCreation.h"
#include "entity/ZScriptLogic.h"
#include "game/ZBaseGame.h"
#include "game/ZLanguageSetting.h"
#include "game/ZUIHooks.h"
#include "render/ZBitmap.h"
#include "render/ZCamera.h"
#include "render/ZEffect.h"
#include "render/ZFont.h"
#include "render/ZFontDefs.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZShader.h"

namespace
{
SpriteDemoStandIn::QuadFactory quadFactory = nullptr;
SpriteDemoStandIn::ShaderFactory shaderFactory = nullptr;
ZDrawable* quad = nullptr;
ZShaderBase* shader = nullptr;
// Handles, not pointers: an entity destroyed during play resolves to nothing, and FindEntity and
// Stop then skip it.
ZArray<ZHandle> entities;
ZFont* dialogFont = nullptr;
ZHandle dialogBackdrop;
ZHandle listener;
bool stringsRegistered = false;

const ZHashedString kBackdropGroup("HUD Backdrop Group");
const ZHashedString kDialogTextGroup("Dialog Text Group");
const ZHashedString kBackdropName("Dialog Backdrop");

// The dialog font's shader: text laid out on the game's 256 x 240 picture,
// whose 256 x 208 play area (below the 32-line status bar) fills clip space
// as the play area's camera does.
class PlayAreaTextShader : public ZShader
{
public:
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override
    {
        static const ZHashedString kInvHalfW("invHalfScreenWidth"), kInvHalfH("invHalfScreenHeight"),
            kYOffset("yOffset");
        if (param->name == kInvHalfW)
            param->SetFloat(2.0f / 256.0f);
        else if (param->name == kInvHalfH)
            param->SetFloat(2.0f / 208.0f);
        else if (param->name == kYOffset)
            param->SetFloat(64.0f / 208.0f);
        else
            return ZShader::SetShaderParam(param, passName, owner);
        return true;
    }
};

// Starts the dialog once the game time has passed the delay, then types
// and draws the listener's dialog once per frame, after the steps.
class DialogDriver : public ZTickable
{
public:
    DialogDriver(ZHandle speaker_) : ZTickable(kPhaseLate), speaker(speaker_) {}
    void Tick(f32 dt, u8 phase) override
    {
        // Until the start, a tick only tests the clock: at 1.49 seconds of game time it returns,
        // at 1.5 it runs the action and goes on to type and draw in the same tick.
        if (!started)
        {
            ZBaseGame* game = ZBaseGame::GetExistingGame();
            if (!game || game->GameTime < SpriteDemoStandIn::kDialogDelay)
                return;
            started = true;
            RunActionNow(ZString("initdialog"), speaker, listener);
        }
        // Resolved anew on each tick, since the listener may be destroyed while the driver lives;
        // without it or its consumer component nothing is drawn.
        ZEntity* entity = DynamicCast<ZEntity>(ZHandleTable::GetInstance()->Resolve(listener));
        if (ZDialogConsumerComponent* consumer = entity ? entity->GetComponent<ZDialogConsumerComponent>() : nullptr)
        {
            consumer->UpdateTyping();
            consumer->Draw(0);
        }
    }
    void PostTick(f32 dt, u8 phase) override {}

private:
    ZHandle speaker;
    bool started = false;
};
DialogDriver* driver = nullptr;

// The frames' templates by name, until campaigns fill the table.
void RegisterDemoAttachmentTemplates()
{
    ZDataFileCache* cache = ZDataFileCache::GetInstance();
    for (const auto& entry : SpriteDemoStandIn::kAttachmentTemplates)
        cache->AddName(ZHashedString(entry[0]), ZHashedString(entry[1]));
}

// Matches the hash of the definition file's name, the value Start creates each entity with, so
// kSpeaker and kListener must also be listed in kEntities. The first match wins, and a handle with
// id 0 means none.
ZHandle FindEntity(const char* name)
{
    const u32 id = ZHashedString(name).GetValue();
    for (const ZHandle& handle : entities)
        if (ZEntity* entity = DynamicCast<ZEntity>(ZHandleTable::GetInstance()->Resolve(handle)))
            if (entity->GetNameId() == id)
                return handle;
    return ZHandle();
}

// The groups the dialog draws in, after everything of the HUD pass.
void AddDialogGroups(ZBaseGame* game)
{
    ZRenderer* renderer = ZRenderer::GetExisting();
    if (!renderer)
        return;
    ZHashedString passName;
    game->GetHUDPassName(passName);
    ZRenderPass* pass = renderer->FindPass(passName);
    // The groups are made even when the pass is missing, so MakeDialogFont can still find its own.
    // The backdrop's group is added first because the text has to lie over the box.
    ZRenderGroup* backdropGroup = renderer->GetOrCreateGroup(kBackdropGroup);
    ZRenderGroup* textGroup = renderer->GetOrCreateGroup(kDialogTextGroup);
    if (pass)
    {
        pass->AddGroup(backdropGroup);
        pass->AddGroup(textGroup);
    }
}

ZFont* MakeDialogFont()
{
    ZFont* font = InitDefaultHUDFont(new ZFont());
    PlayAreaTextShader* fontShader = new PlayAreaTextShader();
    InitDefaultHUDFontShader(fontShader);
    fontShader->AcquireResources();
    font->shader = fontShader;
    // Each family name is pointed at its HUD glyph set: "xbox" becomes "xbox_hud".
    static const char* const kFamilies[] = {"xbox", "gen", "ps"};
    for (const char* family : kFamilies)
        font->glyphSetAliases.Insert(ZHashedString(family),
                                     ZHashedString(ZTempString::Format("%s_hud", family)));
    // The group is looked up, not made, so AddDialogGroups has to run first; without it the font
    // would belong to no group.
    if (ZRenderer* renderer = ZRenderer::GetExisting())
        if (ZRenderGroup* group = renderer->FindGroup(kDialogTextGroup))
            group->AddDrawable(font);
    return font;
}

void StartDialog(ZBaseGame* game)
{
    // The game's strings and the dialog's sounds.
    ZUIHooks* ui = ZUIHooks::Get();
    ui->AddStringFile(SpriteDemoStandIn::kStringsFile);
    ui->SetDefaultPath(false);
    // An id without text, an empty name and the null value leave the language as it is.
    const char* language = ZHashedString::FromValue(game->Language).GetString();
    if (language && language[0] && game->Language != ZHashedString::kNullValue)
        ZLanguageSetting::Apply(language);
    stringsRegistered = true;
    ZHashedString soundGroup;
    game->GetSFXSoundGroupName(soundGroup);
    // The file name gets the extension but the id does not: "Talky" is created from "Talky.wav"
    // under the hash of "Talky", the id StopDialog releases.
    for (const char* sound : SpriteDemoStandIn::kSounds)
        ZAudioMgr::GetInstance()->CreateSound(ZTempString::Format("%s.wav", sound), ZHashedString(sound).GetValue(),
                                              soundGroup.GetValue(), false);

    AddDialogGroups(game);
    dialogFont = MakeDialogFont();
    ZEntity* backdrop = CreateEntity<ZDialogBackdrop>(ZHashedString().GetValue(), ZHandle(), 0xFFFFFFFFu);
    if (backdrop)
    {
        ZDialogBackdrop::CreateDrawable(backdrop, kBackdropGroup);
        game->EntityMap.Insert(kBackdropName, backdrop);
        dialogBackdrop = ZHandle::FromObject(backdrop);
    }

    const ZHandle speaker = FindEntity(SpriteDemoStandIn::kSpeaker);
    listener = FindEntity(SpriteDemoStandIn::kListener);
    // Without either one no driver is made, but the strings, sounds, font and backdrop stay until
    // StopDialog.
    if (speaker.GetId() == 0 || listener.GetId() == 0)
    {
        ZLog::LogLine("Dialog demo: the sign or its listener is missing; no dialog.");
        return;
    }
    driver = new DialogDriver(speaker);
}

void StopDialog()
{
    // The driver goes first, so that no tick draws a dialog whose font and backdrop are being
    // taken away. If no dialog was started this deletes null, which does nothing.
    delete driver;
    driver = nullptr;
    listener = ZHandle();
    if (ZDialogBackdrop* backdrop = DynamicCast<ZDialogBackdrop>(ZHandleTable::GetInstance()->Resolve(dialogBackdrop)))
    {
        if (ZBaseGame* game = ZBaseGame::GetExistingGame())
            game->EntityMap.Erase(kBackdropName);
        ZEntity::Destroy(backdrop);
    }
    dialogBackdrop = ZHandle();
    if (dialogFont)
    {
        if (ZRenderer* renderer = ZRenderer::GetExisting())
            renderer->RemoveFromAllGroups(dialogFont);
        // The font is parted from its shader before it is deleted, so its destructor finds none,
        // and the shader is then deleted here, once.
        ZShaderBase* fontShader = dialogFont->shader;
        dialogFont->shader = nullptr;
        delete dialogFont;
        delete fontShader;
        dialogFont = nullptr;
    }
    if (ZAudioMgr* audio = ZAudioMgr::GetExisting())
        for (const char* sound : SpriteDemoStandIn::kSounds)
            audio->ReleaseSound(ZHashedString(sound).GetValue());
    stringsRegistered = false;
}

// An orthographic view of the play area: x to the right, y downward, the
// area's centre in the middle of the picture and its height filling it.
void ViewPlayArea(ZCamera* camera)
{
    if (!camera)
        return;
    camera->SetOrthographic(true);
    camera->SetFieldOfView(208.0f);
    camera->SetNearPlane(1.0f);
    camera->SetFarPlane(1000.0f);
    // The centre is half of 256 and half of 208. Standing 100 units back puts the plane z = 0
    // between the near plane at 1 and the far plane at 1000.
    camera->SetPosition(ZVector3(128.0f, 104.0f, -100.0f));
    camera->SetAxes(ZVector3(-1.0f, 0.0f, 0.0f), ZVector3(0.0f, -1.0f, 0.0f), ZVector3(0.0f, 0.0f, 1.0f));
}
} // namespace

void SpriteDemoStandIn::SetFactories(QuadFactory makeQuad, ShaderFactory makeShader)
{
    quadFactory = makeQuad;
    shaderFactory = makeShader;
}

void SpriteDemoStandIn::Start(ZBaseGame* game)
{
    // A quad already made means the demo is running, so a second Start changes nothing.
    if (!quadFactory || !shaderFactory || quad || !game)
        return;
    ZStreamMgr* streams = ZStreamMgr::GetInstance();
    streams->AddPackageSource(kPackage);
    // Checked before the factories run: on this return the quad is still null, so a later Start
    // can try again.
    if (streams->FindSource(kSubpaletteTable, false) < 0)
    {
        ZLog::LogLine(ZTempString::Format("Sprite demo: %s holds no %s; no demo sprites.", kPackage,
                                          kSubpaletteTable));
        return;
    }
    quad = quadFactory();
    shader = shaderFactory();

    EZNode table;
    ZBitmap colours;
    if (table.LoadFile(kSubpaletteTable) && colours.LoadFromFile(kSubpaletteBitmap))
        ZSpriteSheets::Load(table, colours);
    else
        ZLog::LogLine("Sprite demo: the subpalette table did not load.");

    ViewPlayArea(game->GetGameCamera());
    RegisterDemoAttachmentTemplates();
    for (const char* name : kEntities)
    {
        ZEntity* entity = CreateEntity<ZEntity>(ZHashedString(name).GetValue(), ZHandle(), 0xFFFFFFFFu);
        if (entity)
            entities.Add(ZHandle::FromObject(entity));
        else
            ZLog::LogLine(ZTempString::Format("Sprite demo: %s made no entity.", name));
    }
    StartDialog(game);
}

void SpriteDemoStandIn::Stop()
{
    // The order matters: the driver works on the listener, which is one of the entities, and the
    // entities go before the quad and shader that sprites are drawn with.
    StopDialog();
    for (const ZHandle& handle : entities)
        if (ZEntity* entity = DynamicCast<ZEntity>(ZHandleTable::GetInstance()->Resolve(handle)))
            ZEntity::Destroy(entity);
    entities.Clear();
    delete quad;
    quad = nullptr;
    delete shader;
    shader = nullptr;
    ZSpriteSheets::Clear();
}

ZDrawable* SpriteDemoStandIn::GetQuad()
{
    return quad;
}

ZShaderBase* SpriteDemoStandIn::GetShader()
{
    return shader;
}

ZFont* SpriteDemoStandIn::GetDialogFont()
{
    return dialogFont;
}

ZString SpriteDemoStandIn::ResolveString(ZHashedString file, ZHashedString section, ZHashedString key)
{
    if (!stringsRegistered)
        return ZString();
    return ZUIHooks::Get()->GetString(file, section, key);
}
