// The engine's screen objects made at the end of init: the camera, the
// pre-HUD and final targets with the quads that show them, and the targets
// of the three target-setter passes.
#include "core/ZLog.h"
#include "core/ZTempString.h"
#include "game/ZBaseGame.h"
#include "render/ZFinalPass.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZScreen.h"

namespace
{
void AddToGroup(ZBaseGame* game, void (ZBaseGame::*getter)(ZHashedString&), ZDrawable* drawable)
{
    ZHashedString name;
    (game->*getter)(name);
    if (ZRenderGroup* group = ZRenderer::GetInstance()->FindGroup(name))
        group->AddDrawable(drawable);
}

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
}  // namespace

ZShaderBase* ZBaseGame::CreatePreHUDPassShader()
{
    return new ZPreHUDPassShader(FXAA);
}

ZShaderBase* ZBaseGame::CreateFinalPassShader()
{
    return new ZFinalPassShader();
}

void ZBaseGame::LoadEngineAssets()
{
    if (IsLoggingEnabled())
        ZLog::LogLine("ZBaseGame::LoadEngineAssets");

    const f32 aspect = GameHeight > 0 ? static_cast<f32>(GameWidth) / static_cast<f32>(GameHeight) : 1.0f;
    ScreenCamera = new ZScreenCamera(FOV, aspect, 0.01f, 1000.0f);

    PreHUDRenderTarget = new ZScreenRenderTarget(1.0f, 1.0f, ZHashedString("__ZOLT_PreHUD_Pass_Texture"));
    PreHUDQuad = new ZScreenQuad();
    PreHUDQuad->shader = CreatePreHUDPassShader();
    AddToGroup(this, &ZBaseGame::GetPreHUDGroupName, PreHUDQuad);

    FinalRenderTarget = new ZScreenRenderTarget(1.0f, 1.0f, ZHashedString("__ZOLT_Final_Pass_Texture"));
    FinalQuad = new ZScreenQuad(1.0f, 1.0f, true);
    FinalQuad->shader = CreateFinalPassShader();
    AddToGroup(this, &ZBaseGame::GetFinalGroupName, FinalQuad);

    SetSetter(this, &ZBaseGame::GetPreHUDRTSetterName, &PreHUDRenderTarget->target);
    SetSetter(this, &ZBaseGame::GetFinalRTSetterName, &FinalRenderTarget->target);
    SetSetter(this, &ZBaseGame::GetActualRTSetterName, nullptr);
}
