/*
 * Feeds the two television effects their parameters by name, at the moment the effect asks for
 * each one. A recognised name returns true even when its source is absent and nothing is set; an
 * unknown name goes on to ZRenderObject. Tuning values come through the shared TelevisionSettings
 * pointers, so a changed setting shows at the next request. The composite shader's FrameToggle
 * must be set before its parameters are requested, since it picks both the history texture and the
 * carrier phase.
 */
#include "game/display/TelevisionShaders.h"

#include "game/ZBaseGame.h"
#include "render/ZCamera.h"
#include "render/ZEffect.h"
#include "render/ZTextureMgr.h"

TelevisionSettings& TelevisionSettings::Get()
{
    static TelevisionSettings settings;
    return settings;
}

f32 ComputeNTSCLerp(bool screenshotRequested, bool vsync, bool frameToggle, f32 blend)
{
    if (screenshotRequested || !vsync)
        return 0.5f;
    // With blend 0 the phase alternates between 0 and 1; with 0.25 it alternates between 0.125 and
    // 0.875; with 1 both frames meet at 0.5 and the alternation is gone.
    const f32 f = frameToggle ? 0.0f : 1.0f;
    return f + (0.5f - f) * blend;
}

// ---- NTSC ---------------------------------------------------------------------------

NTSCShader::NTSCShader(ZTexture* lookUp) : LookUp(lookUp)
{
    if (ZEffect* effect = ZShaderMgr::StaticAcquireEffect(kEffectFile, ZHashedString(kName)))
        defaultTechnique = effect->FindTechnique(ZHashedString(kTechnique));
}

// Releases only the effect. LookUp is borrowed, so the texture has to outlive the shader's
// parameter requests.
NTSCShader::~NTSCShader()
{
    defaultTechnique = nullptr;
    if (ZShaderMgr* effects = ZShaderMgr::GetExisting())
        effects->ReleaseEffect(ZHashedString(kName));
}

bool NTSCShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kCleanFrame("cleanFrameTexture"), kLUT("lutTexture"), kStrength("Tuning_Strength"),
        kResolution("GradingRes"), kCleanFrameId("Clean Frame"), kLUTId("NTSC_LUT_Texture");
    const ZHashedString name = param->name;
    if (name == kCleanFrame)
        param->SetTexture(kCleanFrameId);
    else if (name == kLUT)
        param->SetTexture(kLUTId);
    else if (name == kStrength)
        param->SetFloat(TelevisionSettings::Read(TelevisionSettings::Get().NTSCLUTBlend));
    else if (name == kResolution)
    {
        if (LookUp)
            param->SetFloat(static_cast<f32>(LookUp->height));
    }
    else
        return ZRenderObject::SetShaderParam(param, passName, owner);
    return true;
}

// ---- Composite ----------------------------------------------------------------------

CompositeShader::CompositeShader()
{
    ZEffect* effect = ZShaderMgr::StaticAcquireEffect(kEffectFile, ZHashedString(kName));
    // Acquired whether or not the effect was found, which matches the destructor: it releases the
    // carrier without looking at the effect.
    ZTextureMgr::StaticAcquireTexture(kCarrierFile, ZHashedString(kCarrierId));
    if (effect)
        defaultTechnique = effect->FindTechnique(ZHashedString(kTechnique));
}

CompositeShader::~CompositeShader()
{
    defaultTechnique = nullptr;
    if (ZShaderMgr* effects = ZShaderMgr::GetExisting())
        effects->ReleaseEffect(ZHashedString(kName));
    if (ZTextureMgr* textures = ZTextureMgr::GetExisting())
        textures->ReleaseTexture(ZHashedString(kCarrierId));
}

bool CompositeShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kCurFrame("curFrameMap"), kPrevFrame("prevFrameMap"), kNear("nearPlaneDepth"),
        kInvRange("invNearFarPlaneDepth"), kSharp("Tuning_Sharp"), kPersistence("Tuning_Persistence"),
        kBleed("Tuning_Bleed"), kNTSC("Tuning_NTSC"), kCarrier(kCarrierId), kLerp("NTSCLerp"),
        kNTSCFrame("NTSC Frame"), kComposite1("Composite Frame 1"), kComposite2("Composite Frame 2");
    const TelevisionSettings& settings = TelevisionSettings::Get();
    const ZHashedString name = param->name;
    if (name == kCurFrame)
        param->SetTexture(kNTSCFrame);
    else if (name == kPrevFrame)
        param->SetTexture(FrameToggle ? kComposite1 : kComposite2);
    else if (name == kNear || name == kInvRange)
    {
        ZBaseGame* game = ZBaseGame::GetExistingGame();
        if (ZCamera* camera = game ? game->GetCamera() : nullptr)
        {
            if (name == kNear)
                param->SetFloat(camera->GetNearPlane());
            else
                param->SetFloat(1.0f / (camera->GetFarPlane() - camera->GetNearPlane()));
        }
    }
    else if (name == kSharp)
        param->SetFloat(TelevisionSettings::Read(settings.Sharp));
    else if (name == kPersistence)
    {
        // The strength scales all four components, alpha included. PersColor is tested separately
        // because it points at an array, which Read does not handle.
        const f32 pers = TelevisionSettings::Read(settings.Pers);
        const f32* colour = settings.PersColor;
        if (colour)
            param->SetVector(colour[0] * pers, colour[1] * pers, colour[2] * pers, colour[3] * pers);
        else
            param->SetVector(0.0f, 0.0f, 0.0f, 0.0f);
    }
    else if (name == kBleed)
        param->SetFloat(TelevisionSettings::Read(settings.Bleed));
    else if (name == kNTSC)
        param->SetFloat(TelevisionSettings::Read(settings.NTSC));
    else if (name == kCarrier)
        param->SetTexture(kCarrier);
    else if (name == kLerp)
    {
        ZBaseGame* game = ZBaseGame::GetExistingGame();
        // Without a game object vsync reads as false, which gives the steady phase of 0.5.
        const bool screenshot = game && game->ScreenshotRequested;
        const bool vsync = game && game->VSync;
        param->SetFloat(ComputeNTSCLerp(screenshot, vsync, FrameToggle, TelevisionSettings::Read(settings.NTSCBlend)));
    }
    else
        return ZRenderObject::SetShaderParam(param, passName, owner);
    return true;
}
