// The engine's screen objects made at the end of init: the camera, the
// pre-HUD and final targets with the quads that show them, and the targets
// of the three target-setter passes.
#include "core/ZLog.h"
#include "core/ZTempString.h"
#include "entity/ZDepthBackdrop.h"
#include "entity/ZEntityCreation.h"
#include "game/ZBaseGame.h"
#include "input/ZInputHandler.h"
#include "render/ZFinalPass.h"
#include "render/ZFont.h"
#include "render/ZFontDefs.h"
#include "render/ZGlyphSet.h"
#include "render/ZGlyphSetRegistry.h"
#include "render/ZMenuShaders.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZScreen.h"

namespace
{
// The group name comes out through the reference parameter of the getter, so one helper serves the
// HUD, menu, console, pre-HUD and final groups. If no group has that name, the drawable is left
// ungrouped and nothing is logged.
void AddToGroup(ZBaseGame* game, void (ZBaseGame::*getter)(ZHashedString&), ZDrawable* drawable)
{
    ZHashedString name;
    (game->*getter)(name);
    if (ZRenderGroup* group = ZRenderer::GetInstance()->FindGroup(name))
        group->AddDrawable(drawable);
}

// Marks the named pass as a target setter and gives it its target. A missing pass is logged and
// skipped, so the setters after it are still wired. A null target is accepted and still marks the
// pass.
void SetSetter(ZBaseGame* game, void (ZBaseGame::*getter)(ZHashedString&), ZRenderTarget* target)
{
    ZHashedString name;
    (game->*getter)(name);
    ZRenderPass* pass = ZRenderer::GetInstance()->FindPass(name);
    if (!pass)
    {
        ZLog::LogLine(ZTempString::Format("Missing render-target setter pass \"%s\"", name.GetString()));
        return;
    }
    pass->renderTargetSetter = true;
    pass->setterTarget = target;
}

// A generic family name in text ("Xbox", "Gen", "PS") draws the glyphs of
// the pad in use.
ZHashedString ResolvePadGlyphSet(ZHashedString name)
{
    // The name is a by-value copy, so resolving it in place leaves the caller's string alone. With
    // no input handler yet, it comes back unchanged.
    if (const ZInputHandler* input = ZInputHandler::GetExisting())
        input->ResolveGlyphSet(name);
    return name;
}

typedef ZShader* (*ShaderDefinition)(ZShader*);

// One factory per shader variant: HUD kind (plain screen shader) or menu
// kind (follows the menu fades), filled by its definition and acquired
// whatever the acquisition gives.
template <class Kind, ShaderDefinition Define>
ZShader* MakeShader()
{
    // Kind picks the class that is constructed, while Define sees only a ZShader pointer. That
    // lets one definition type fill both plain and menu shaders.
    ZShader* shader = Define(new Kind());
    shader->AcquireResources();
    return shader;
}

// One glyph set to build: its full name and shared alias, the function that fills its cells, the
// factory for its shader, and the getter for the group that draws it.
struct GlyphSetRow
{
    const char* name;
    const char* alias;
    ZGlyphAtlas* (*cells)(ZGlyphAtlas*);
    ZShader* (*shader)();
    void (ZBaseGame::*group)(ZHashedString&);
};

// A row's position is also its index in GlyphSets, so reordering rows moves the sets there. Each
// name must be family, underscore, suffix, because MakeEngineFont builds the same string to refer
// to the set.
const GlyphSetRow kGlyphSetRows[] = {
    {"xbox_hud", "xbox", &ZGlyphAtlas::InitStandardPad, &MakeShader<ZShader, InitXboxHUDGlyphShader>,
     &ZBaseGame::GetHUDGlyphGroupName},
    {"xbox_menu", "xbox", &ZGlyphAtlas::InitStandardPad, &MakeShader<ZMenuShader, InitXboxMenuGlyphShader>,
     &ZBaseGame::GetMenuGlyphGroupName},
    {"xbox_console", "xbox", &ZGlyphAtlas::InitStandardPad, &MakeShader<ZShader, InitXboxHUDGlyphShader>,
     &ZBaseGame::GetConsoleGlyphGroupName},
    {"ps_hud", "ps", &ZGlyphAtlas::InitPadWithTouchpad, &MakeShader<ZShader, InitPSHUDGlyphShader>,
     &ZBaseGame::GetHUDGlyphGroupName},
    {"ps_menu", "ps", &ZGlyphAtlas::InitPadWithTouchpad, &MakeShader<ZMenuShader, InitPSMenuGlyphShader>,
     &ZBaseGame::GetMenuGlyphGroupName},
    {"ps_console", "ps", &ZGlyphAtlas::InitPadWithTouchpad, &MakeShader<ZShader, InitPSHUDGlyphShader>,
     &ZBaseGame::GetConsoleGlyphGroupName},
    {"gen_hud", "gen", &ZGlyphAtlas::InitStandardPad, &MakeShader<ZShader, InitGenericHUDGlyphShader>,
     &ZBaseGame::GetHUDGlyphGroupName},
    {"gen_menu", "gen", &ZGlyphAtlas::InitStandardPad, &MakeShader<ZMenuShader, InitGenericMenuGlyphShader>,
     &ZBaseGame::GetMenuGlyphGroupName},
    {"gen_console", "gen", &ZGlyphAtlas::InitStandardPad, &MakeShader<ZShader, InitGenericHUDGlyphShader>,
     &ZBaseGame::GetConsoleGlyphGroupName},
    {"ui_menu", "ui", &ZGlyphAtlas::InitUIGlyphs, &MakeShader<ZMenuShader, InitUIMenuGlyphShader>,
     &ZBaseGame::GetMenuGlyphGroupName},
};
// Three pad families times hud, menu and console make nine, and ui_menu is the tenth. A new row
// needs this number changed and kGlyphSetCount kept in step, since that constant bounds the loop
// reading the table.
static_assert(sizeof(kGlyphSetRows) / sizeof(kGlyphSetRows[0]) == 10);

// A font on the default glyph table with its shader, group and the glyph
// sets of its inline controller images.
ZFont* MakeEngineFont(ZBaseGame* game, ZShader* shader, void (ZBaseGame::*group)(ZHashedString&),
                      const char* suffix)
{
    ZFont* font = InitDefaultHUDFont(new ZFont());
    font->shader = shader;
    AddToGroup(game, group, font);
    // The controller families, and the menu pieces (slider) of "ui".
    static const char* const kFamilies[] = {"xbox", "gen", "ps", "ui"};
    // Maps the short family name used in text to the set for this font's screen. With suffix
    // "menu", "ps" leads to "ps_menu", so the same text gets menu-shaded glyphs in the menu font
    // and HUD ones in the HUD font.
    for (const char* family : kFamilies)
        font->glyphSetAliases.Insert(ZHashedString(family),
                                     ZHashedString(ZTempString::Format("%s_%s", family, suffix)));
    return font;
}
}  // namespace

void ZBaseGame::PreLoadEngineAssets()
{
    if (IsLoggingEnabled())
        ZLog::LogLine("ZBaseGame::PreLoadEngineAssets");

    ZFont::SetUTF8(UsesUTF8Strings());
    ZFont::SetGlyphSetNameHook(&ResolvePadGlyphSet);

    ZGlyphSetRegistry* registry = ZGlyphSetRegistry::GetInstance();
    for (u32 i = 0; i < kGlyphSetCount; ++i)
    {
        const GlyphSetRow& row = kGlyphSetRows[i];
        ZGlyphAtlas* set = row.cells(new ZGlyphAtlas());
        GlyphSets[i] = set;
        set->shader = row.shader();
        AddToGroup(this, row.group, set);
        // The alias is not unique: "xbox" is registered three times, with xbox_hud, xbox_menu and
        // xbox_console. Only the full name tells them apart.
        registry->Register(ZHashedString(row.alias), ZHashedString(row.name), set);
    }
}

ZShaderBase* ZBaseGame::CreatePreHUDPassShader()
{
    return new ZPreHUDPassShader(FXAA);
}

ZShaderBase* ZBaseGame::CreateFinalPassShader()
{
    return new ZFinalPassShader();
}

// Builds the fonts, camera, targets and quads, then wires the setter passes. The wiring has to
// come after both render targets are created, as it takes addresses inside them.
void ZBaseGame::LoadEngineAssets()
{
    if (IsLoggingEnabled())
        ZLog::LogLine("ZBaseGame::LoadEngineAssets");

    // The HUD and console fonts share a shader definition, but each MakeShader call creates a
    // separate shader object.
    HUDFont = MakeEngineFont(this, MakeShader<ZShader, InitDefaultHUDFontShader>(), &ZBaseGame::GetHUDGroupName,
                             "hud");
    MenuFont = MakeEngineFont(this, MakeShader<ZMenuShader, InitDefaultMenuFontShader>(),
                              &ZBaseGame::GetMenuGroupName, "menu");
    // The console's backdrop band comes between the menu and console fonts.
    CreateConsoleBackdrop();
    ConsoleFont = MakeEngineFont(this, MakeShader<ZShader, InitDefaultHUDFontShader>(),
                                 &ZBaseGame::GetConsoleGroupName, "console");

    // The casts keep the fraction: 1920 by 1080 gives about 1.78, where integer division would
    // give 1. A height of zero or less falls back to a square aspect instead of dividing.
    const f32 aspect = GameHeight > 0 ? static_cast<f32>(GameWidth) / static_cast<f32>(GameHeight) : 1.0f;
    ScreenCamera = new ZScreenCamera(FOV, aspect, 0.01f, 1000.0f);

    PreHUDRenderTarget = new ZScreenRenderTarget(ZHashedString("__ZOLT_PreHUD_Pass_Texture"), true);
    PreHUDQuad = new ZScreenQuad();
    PreHUDQuad->shader = CreatePreHUDPassShader();
    AddToGroup(this, &ZBaseGame::GetPreHUDGroupName, PreHUDQuad);

    FinalRenderTarget = new ZScreenRenderTarget(ZHashedString("__ZOLT_Final_Pass_Texture"), false);
    FinalQuad = new ZScreenQuad(1.0f, 1.0f, true);
    FinalQuad->shader = CreateFinalPassShader();
    AddToGroup(this, &ZBaseGame::GetFinalGroupName, FinalQuad);

    // The pass stores a pointer to the target member inside PreHUDRenderTarget, so that object
    // must outlive the pass's use of it. The same holds for FinalRenderTarget below.
    SetSetter(this, &ZBaseGame::GetPreHUDRTSetterName, &PreHUDRenderTarget->target);
    SetSetter(this, &ZBaseGame::GetFinalRTSetterName, &FinalRenderTarget->target);
    // This pass is flagged as a setter too, but with no target object of its own.
    SetSetter(this, &ZBaseGame::GetActualRTSetterName, nullptr);

    if (UsesDepthBackdrop())
        EntityMap.Insert(ZHashedString("Depth Backdrop"), CreateDepthBackdropEntity());
}

// The "Depth Backdrop" key is not set here; LoadEngineAssets supplies it when inserting the result
// into EntityMap.
ZEntity* ZBaseGame::CreateDepthBackdropEntity()
{
    return CreateEntity<ZDepthBackdrop>(ZHashedString().GetValue(), ZHandle(), 0xFFFFFFFFu);
}

ZShaderBase* ZBaseGame::CreateDepthBackdropShader()
{
    return new ZDepthBackdropShader();
}

// Calls AcquireResources before returning, so the caller need not make that first call. Its result
// is not checked, and the shader is returned either way.
ZShaderBase* ZBaseGame::CreateMenuUnderlayShader()
{
    ZMenuUnderlayShader* shader = new ZMenuUnderlayShader();
    shader->AcquireResources();
    return shader;
}

ZDrawable* ZBaseGame::CreateDepthBackdropDrawable()
{
    return ZQuadDrawable::CreateDepthBackdrop();
}
