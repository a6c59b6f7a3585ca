// The game's fonts and glyph sets, made once at start-up, and the release
// of everything the game made, once at shut-down.
#include "game/app/OstrelGame.h"

#include "audio/ZAudioMgr.h"
#include "audio/ZMultiSynthSound.h"
#include "core/ZLog.h"
#include "entity/ZEntity.h"
#include "game/display/HudGlyphs.h"
#include "game/display/LowResTargets.h"
#include "game/display/PixelScreenShader.h"
#include "game/display/WorldQuad.h"
#include "game/world/GameEntities.h"
#include "game/world/WorldEntities.h"
#include "render/ZCamera.h"
#include "render/ZFont.h"
#include "render/ZFontDefs.h"
#include "render/ZGlyphSet.h"
#include "render/ZGlyphSetRegistry.h"
#include "render/ZMenuShaders.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZTextureMgr.h"

#include <new>

namespace
{
// The glyph sets' builders take the storage of the atlas they make.
ZGlyphAtlas* NewAtlas(ZGlyphAtlas* (*build)(ZGlyphAtlas*))
{
    return build(new ZGlyphAtlas());
}

// Unlike NewAtlas, this hands the builder raw memory with no atlas constructed in it, and the
// builder may fail by returning null. The caller has to check for null.
ZGlyphAtlas* NewHudAtlas(ZGlyphAtlas* (*define)(void*))
{
    void* storage = ::operator new(sizeof(ZGlyphAtlas));
    ZGlyphAtlas* atlas = define(storage);
    // No atlas came back, so only the bytes are given back. A plain delete would run a destructor
    // on an object this function never received.
    if (!atlas)
        ::operator delete(storage);
    return atlas;
}

// A game-frame shader of the pixel font or a glyph set, its resources
// acquired.
ZShader* MakePixelShader(ZShader* (*define)(ZShader*), f32 invHalfFrameWidth)
{
    PixelScreenShader* shader = new PixelScreenShader();
    // Set before the define function and AcquireResources run, so both find the width in place.
    shader->invHalfFrameWidth = invHalfFrameWidth;
    define(shader);
    shader->AcquireResources();
    return shader;
}

// Kind chooses the class that is built. The pointer the define function returns is the one used
// and kept, without a null check, so it must return a shader.
template <class Kind>
ZShader* MakeShader(ZShader* (*define)(ZShader*))
{
    ZShader* shader = define(new Kind());
    shader->AcquireResources();
    return shader;
}

// With no renderer, or no group of that name, this quietly does nothing: the drawable still exists
// and belongs to its field, but is in no group.
void AddToGroup(ZHashedString groupName, ZDrawable* drawable)
{
    if (ZRenderer* renderer = ZRenderer::GetExisting())
        if (ZRenderGroup* group = renderer->FindGroup(groupName))
            group->AddDrawable(drawable);
}

// Deletes the drawable and then the shader it holds, and clears the field.
template <class T>
void DeleteWithShader(T*& object)
{
    if (!object)
        return;
    // The shader is detached first, so the drawable's destructor sees a null shader and the
    // explicit delete below is the one that frees it.
    ZShaderBase* shader = object->shader;
    object->shader = nullptr;
    delete object;
    delete shader;
    object = nullptr;
}

struct PixelGlyphSetRow
{
    const char* name;
    const char* alias;
    ZShader* (*shader)(ZShader*);
};

// Row i is read with the same i that indexes PixelGlyphSets and selects the switch case in
// PreLoadEngineAssets, so the rows must stay in the order of the glyph set constants.
const PixelGlyphSetRow kPixelGlyphSetRows[OstrelGame::kPixelGlyphSetCount] = {
    {"xbox_pixel", "xbox", &InitXboxPixelGlyphShader}, {"ps_pixel", "ps", &InitPSPixelGlyphShader},
    {"gen_pixel", "gen", &InitGenericPixelGlyphShader}, {"stat_glyphs", "stat", &InitStatusGlyphShader},
    {"hud_glyphs", "hud", &InitHUDGlyphShader},
};

// Each pair is key, then the glyph set name it maps to. The table arrives as a bare pointer, so
// count must be kept equal to its number of pairs by hand.
void FillAliases(ZFont* font, const char* const (*aliases)[2], u32 count)
{
    for (u32 i = 0; i < count; ++i)
        font->glyphSetAliases.Insert(ZHashedString(aliases[i][0]), ZHashedString(aliases[i][1]));
}
} // namespace

void OstrelGame::PreLoadEngineAssets()
{
    ZBaseGame::PreLoadEngineAssets();

    ZGlyphSetRegistry* registry = ZGlyphSetRegistry::GetInstance();
    for (u32 i = 0; i < kPixelGlyphSetCount; ++i)
    {
        // A filled slot is kept, so a repeated call neither leaks a set nor registers it twice.
        if (PixelGlyphSets[i])
            continue;
        ZGlyphAtlas* set = nullptr;
        switch (i)
        {
        // These two share one pad layout and differ only by their row: kGenPixel gets the generic
        // shader and the names "gen" and "gen_pixel".
        case kXboxPixel:
        case kGenPixel:
            set = NewAtlas(&ZGlyphAtlas::InitStandardPad);
            break;
        case kPSPixel:
            set = NewAtlas(&ZGlyphAtlas::InitPadWithTouchpad);
            break;
        case kStatGlyphs:
            set = NewHudAtlas(&Hud::DefineItemGlyphs);
            break;
        default:
            set = NewHudAtlas(&Hud::DefineGlyphs);
            break;
        }
        // A failed HUD builder leaves the slot null. The other sets are still made, and
        // DeleteWithShader skips the empty slot at release.
        if (!set)
            continue;
        const PixelGlyphSetRow& row = kPixelGlyphSetRows[i];
        set->shader = MakePixelShader(row.shader, PixelScale);
        AddToGroup(ZHashedString("Glyph Group"), set);
        registry->Register(ZHashedString(row.alias), ZHashedString(row.name), set);
        PixelGlyphSets[i] = set;
    }

    ZHashedString menuGroup;
    GetMenuGroupName(menuGroup);
    if (!GameMenuFont)
    {
        GameMenuFont = InitGameFont(new ZFont());
        GameMenuFont->shader = MakeShader<ZMenuShader>(&InitGameFontMenuShader);
        AddToGroup(menuGroup, GameMenuFont);
        // The same short key leads to a different set in each font: "xbox" gives "xbox_menu" here
        // but "xbox_pixel" in the dialog font.
        static const char* const kMenuAliases[][2] = {
            {"xbox", "xbox_menu"}, {"ps", "ps_menu"}, {"gen", "gen_menu"}, {"ui", "ui_menu"}};
        FillAliases(GameMenuFont, kMenuAliases, 4);
    }
    if (!OverlayFont)
    {
        // Built by the same InitGameFont as the menu font, but a separate object with its own
        // shader, so each can be deleted with its shader independently.
        OverlayFont = InitGameFont(new ZFont());
        OverlayFont->shader = MakeShader<ZShader>(&InitGameFontHUDShader);
        AddToGroup(menuGroup, OverlayFont);
    }
    if (!GameDialogFont)
    {
        GameDialogFont = InitPixelFont(new ZFont());
        GameDialogFont->shader = MakePixelShader(&InitPixelFontShader, PixelScale);
        AddToGroup(ZHashedString("Font Group"), GameDialogFont);
        // The second names must match the name column of kPixelGlyphSetRows, as "stat" to
        // "stat_glyphs" does.
        static const char* const kDialogAliases[][2] = {{"xbox", "xbox_pixel"}, {"ps", "ps_pixel"},
                                                        {"gen", "gen_pixel"},   {"stat", "stat_glyphs"},
                                                        {"hud", "hud_glyphs"}};
        FillAliases(GameDialogFont, kDialogAliases, 5);
    }
}

ZFont* OstrelGame::GetMenuFont()
{
    // Falls back to the base game's font while GameMenuFont is null, which is so before preloading
    // and again after release.
    return GameMenuFont ? GameMenuFont : ZBaseGame::GetMenuFont();
}

ZFont* OstrelGame::GetDialogFont()
{
    return GameDialogFont ? GameDialogFont : ZBaseGame::GetDialogFont();
}

void OstrelGame::ReleaseGameResources()
{
    // The television's frames.
    for (LowResRenderTarget** frame : {&NTSCFrame, &CompositeFrames[0], &CompositeFrames[1], &CleanFrame})
    {
        delete *frame;
        *frame = nullptr;
    }

    // The glyph sets (which leave the registry as they go), then the fonts.
    for (u32 i : {kHudGlyphs, kStatGlyphs, kXboxPixel, kPSPixel, kGenPixel})
        DeleteWithShader(PixelGlyphSets[i]);
    DeleteWithShader(OverlayFont);
    DeleteWithShader(GameMenuFont);
    DeleteWithShader(GameDialogFont);

    // The player, then every listed entity (whose sprites share the quad).
    if (ZEntity* player = GetPlayer())
        ZEntity::Destroy(player);
    Player = ZHandle();
    // Has to precede the deletion of SpriteQuad and SpriteShader below, since the entities'
    // sprites still refer to the quad.
    DestroyAllEntities(false);

    // The sprite quad and shader and the camera views.
    delete SpriteQuad;
    SpriteQuad = nullptr;
    delete SpriteShader;
    SpriteShader = nullptr;
    // The world camera lets go of the views before they are deleted, so it is not left holding
    // dangling pointers.
    SetWorldCameraViews(nullptr, nullptr);
    for (ZCamera*& view : CameraViews)
    {
        delete view;
        view = nullptr;
    }

    // The world entities.
    Map.AnimatedTiles = nullptr;
    EntityMap.Erase(ZHashedString("Debug Background Entity"));
    // The casts give the braced list a single type. The loop walks copies of the pointers, so the
    // fields themselves are cleared separately afterwards.
    for (ZEntity* entity : {static_cast<ZEntity*>(World), static_cast<ZEntity*>(DynWorld),
                            static_cast<ZEntity*>(CRTReference)})
        if (entity)
            ZEntity::Destroy(entity);
    World = nullptr;
    DynWorld = nullptr;
    CRTReference = nullptr;
    Map.Clear();

    // The sounds and the music voice.
    if (ZAudioMgr* audio = ZAudioMgr::GetExisting())
    {
        audio->ReleaseSound(ZHashedString("Boop").GetValue());
        for (const char* sound : kGameSounds)
            audio->ReleaseSound(ZHashedString(sound).GetValue());
        // This release depends on TuneVoice being set. The voice is not deleted here; its pointer
        // is just cleared below, even when there is no audio manager.
        if (TuneVoice)
            audio->ReleaseSound(ZHashedString("MultiSynth").GetValue());
    }
    TuneVoice = nullptr;

    // One reference of each world texture: the tile atlas's is the last
    // map load's. The subpalette atlas's belongs to the campaign that
    // loaded it and goes with it.
    if (ZTextureMgr* textures = ZTextureMgr::GetExisting())
    {
        textures->ReleaseTexture(ZHashedString("Texture_WorldTiles"));
        // Released only if the pointer was set, while the tile atlas is released by name
        // unconditionally.
        if (NTSCLUTTexture)
            textures->ReleaseTexture(ZHashedString("NTSC_LUT_Texture"));
    }
    NTSCLUTTexture = nullptr;

    if (GroupManager* groups = GroupManager::GetCurrent())
        ZEntity::Destroy(groups);
    GroupManager::SetCurrent(ZHandle());
}
