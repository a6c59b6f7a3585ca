/*
 * Supplies the effects that turn the television's picture into the finished frame, taking values
 * from TelevisionState at each request. The camera effects read the pre-HUD picture; the
 * downsample and the pre-HUD pass read the camera buffer while cameraEffects is above 0, so the
 * camera pass has to be drawn before them. The pre-HUD pass also reads the downsampled buffer, so
 * the downsample has to come before it. Shaders acquire their effect by name in the constructor
 * and release that name in the destructor, and two of them swap in a cheaper technique when a
 * setting makes part of the work pointless.
 */
#include "game/display/PostShaders.h"

#include "core/ZRandom.h"
#include "core/ZTempString.h"
#include "game/display/TelevisionState.h"
#include "render/ZEffect.h"
#include "render/ZTextureMgr.h"

namespace
{
// The technique is stored only when found; otherwise defaultTechnique keeps the value the base
// gave it. The effect is returned even then, so that a caller can look up a second technique in
// it.
ZEffect* AcquireWithTechnique(const char* file, ZHashedString name, const char* technique, ZShaderBase* shader)
{
    ZEffect* effect = ZShaderMgr::StaticAcquireEffect(file, name);
    if (effect)
        if (ZEffectTechnique* found = effect->FindTechnique(ZHashedString(technique)))
            shader->defaultTechnique = found;
    return effect;
}

void ReleaseEffect(ZHashedString name)
{
    if (ZShaderMgr* effects = ZShaderMgr::GetExisting())
        effects->ReleaseEffect(name);
}

const ZHashedString& PreHUDPicture()
{
    static const ZHashedString name("__ZOLT_PreHUD_Pass_Texture");
    return name;
}

const ZHashedString& CameraEffectsBuffer()
{
    static const ZHashedString name("Camera Effects Buffer");
    return name;
}

// What the bloom and the pre-HUD pass read: the filmed picture while the
// camera effects run, else the television's picture.
const ZHashedString& PictureAfterCamera(const TelevisionState& state)
{
    // Both readers choose through this one test, so the bloom and the picture it is added to come
    // from the same source.
    return state.cameraEffects > 0.0f ? CameraEffectsBuffer() : PreHUDPicture();
}

void SetBloomScale(ZEffectParam* param, const TelevisionState& state, f32 amount)
{
    const f32 w = static_cast<f32>(state.screenWidth), h = static_cast<f32>(state.screenHeight);
    // The x amount is scaled by height over width so that both axes cover the same number of
    // pixels: at 1920 x 1080 an amount of 0.01 gives 0.005625 and 0.01, which are 10.8 pixels each
    // way.
    param->SetVector(amount * h / w, amount, 0.0f, 0.0f);
}

// The tint of each tap, from red through green to blue.
const f32 kTapColours[7][4] = {{1.0f, 0.0f, 0.0f, 1.0f},     {0.667f, 0.333f, 0.0f, 1.0f},
                               {0.333f, 0.667f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f},
                               {0.0f, 0.667f, 0.333f, 1.0f}, {0.0f, 0.333f, 0.667f, 1.0f},
                               {0.0f, 0.0f, 1.0f, 1.0f}};
const f32 kTapFactors[7] = {1.0f, 0.8333333f, 0.6666667f, 0.5f, 0.33333334f, 0.16666667f, 0.0f};
} // namespace

void ChromaticTap(i32 tap, f32 spread, f32 tint, f32 coord[4], f32 colour[4])
{
    // Taps count from 1 and the tables from 0; out-of-range taps are held to the ends, so 0 reads
    // row 0 and 9 reads row 6.
    const i32 i = tap < 1 ? 0 : (tap > 7 ? 6 : tap - 1);
    const f32 k = kTapFactors[i];
    // Tap 1 moves furthest and tap 7 not at all. With a spread of 0.02, tap 1 gets (0.985, 0.98),
    // tap 4 gets (0.9925, 0.99) and tap 7 gets (1, 1).
    coord[0] = 1.0f - 0.75f * spread * k;
    coord[1] = 1.0f - spread * k;
    coord[2] = 0.0f;
    coord[3] = 0.0f;
    // Blends from white towards the tap's colour: tint 0 gives all ones, and tint 0.5 turns tap
    // 1's red into (1, 0.5, 0.5, 1).
    for (i32 c = 0; c < 4; ++c)
        colour[c] = 1.0f + (kTapColours[i][c] - 1.0f) * tint;
}

// ---- Camera effects -----------------------------------------------------------------------

CameraEffectsShader::CameraEffectsShader()
{
    ZEffect* effect = AcquireWithTechnique(kEffectFile, ZHashedString(kName), kTechnique, this);
    // Stays null when the effect or the technique is not there, which GetTechniqueForPass takes as
    // a sign to keep the default.
    noGrainTechnique = effect ? effect->FindTechnique(ZHashedString(kNoGrainTechnique)) : nullptr;
    filmGrain = ZTextureMgr::StaticAcquireTexture(kGrainFile, ZHashedString(kGrainId));
}

ZEffectTechnique* CameraEffectsShader::GetTechniqueForPass(ZHashedString passName)
{
    ZEffectTechnique* technique = ZShaderBase::GetTechniqueForPass(passName);
    const TelevisionState& s = TelevisionState::Get();
    // The swap happens only when the base chose the default, so a technique picked for a
    // particular pass is left alone. The product is exactly 0 as soon as either factor is, so
    // switching the camera effects off also drops the grain.
    if (technique == defaultTechnique && noGrainTechnique && s.grainIntensity * s.cameraEffects == 0.0f)
        return noGrainTechnique;
    return technique;
}

CameraEffectsShader::~CameraEffectsShader()
{
    // Both techniques belong to the effect and are cleared before it is released; filmGrain is
    // cleared even when no texture manager is left.
    defaultTechnique = nullptr;
    noGrainTechnique = nullptr;
    ReleaseEffect(ZHashedString(kName));
    if (ZTextureMgr* textures = ZTextureMgr::GetExisting())
        textures->ReleaseTexture(ZHashedString(kGrainId));
    filmGrain = nullptr;
}

bool CameraEffectsShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kGrainTexture("FilmGrainTexture"), kGrainScalar("FilmGrainScalar"),
        kGrainOffset("FilmGrainOffset"), kGrainIntensity("FilmGrainIntensity"), kRcpSum("RcpMarritColorSum"),
        kPreHUD("PreHUDBuffer"), kDownsample("DownsampleBuffer"), kBloomScale("BloomScale"),
        kPause("PauseOpacity"), kGrain(kGrainId);
    static ZHashedString coordNames[7], colourNames[7];
    // Initialising this static runs the lambda once, at the first call, and fills both name arrays
    // before the loop below compares against them.
    static const bool interned = [] {
        for (i32 i = 0; i < 7; ++i)
        {
            // The effect numbers its scalars 1 to 7, while the arrays run from 0 to 6.
            coordNames[i] = ZHashedString(ZTempString::Format("MarritCoordScalar%d", i + 1));
            colourNames[i] = ZHashedString(ZTempString::Format("MarritColorScalar%d", i + 1));
        }
        return true;
    }();
    (void)interned;

    const ZHashedString n = param->name;
    // These fourteen names are settled before the filter further down, which does not list them.
    for (i32 i = 0; i < 7; ++i)
        if (n == coordNames[i] || n == colourNames[i])
        {
            const TelevisionState& s = TelevisionState::Get();
            f32 coord[4], colour[4];
            // Both strengths are multiplied by cameraEffects, so at 0 all taps get coordinate
            // scalars of 1 and a white tint, and the aberration vanishes.
            ChromaticTap(i + 1, s.chrAbbSpread * s.cameraEffects, s.chrAbbColor * s.cameraEffects, coord, colour);
            const f32* v = n == coordNames[i] ? coord : colour;
            param->SetVector(v[0], v[1], v[2], v[3]);
            return true;
        }
    // Reported as handled with nothing set, so the request does not reach the parent.
    if (n == kDownsample)
        return true;
    // The chain below ends in a plain else for PauseOpacity, so a name added here without its own
    // branch would receive menuFade. A name added only to the chain would never get there.
    if (n != kGrainTexture && n != kGrainScalar && n != kGrainOffset && n != kGrainIntensity && n != kRcpSum &&
        n != kPreHUD && n != kBloomScale && n != kPause)
        return ZRenderObject::SetShaderParam(param, passName, owner);

    const TelevisionState& s = TelevisionState::Get();
    if (n == kGrainTexture)
        param->SetTexture(kGrain);
    else if (n == kGrainScalar)
    {
        // The ratio is how many times the grain picture fits across the screen: 1920 pixels over a
        // 256-pixel picture is 7.5. A missing or empty picture gives zeros instead of a division
        // by 0.
        if (filmGrain && filmGrain->width > 0 && filmGrain->height > 0)
            param->SetVector(static_cast<f32>(s.screenWidth) / static_cast<f32>(filmGrain->width),
                             static_cast<f32>(s.screenHeight) / static_cast<f32>(filmGrain->height), 0.0f, 0.0f);
        else
            param->SetVector(0.0f, 0.0f, 0.0f, 0.0f);
    }
    else if (n == kGrainOffset)
    {
        // Two separate statements fix the order of the draws, which C++ leaves open between
        // arguments of one call. The first draw becomes y and the second x; a draw of 16384 gives
        // 0.5.
        const i32 r1 = ZRand();
        const i32 r2 = ZRand();
        param->SetVector(static_cast<f32>(r2) / 32768.0f, static_cast<f32>(r1) / 32768.0f, 0.0f, 0.0f);
    }
    else if (n == kGrainIntensity)
        param->SetFloat(s.grainIntensity * s.cameraEffects);
    else if (n == kRcpSum)
    {
        const f32 t = s.chrAbbColor * s.cameraEffects;
        // The first three are the red, green and blue column totals of kTapColours and have to
        // change with that table. At t = 0.5 the seven red tints add up to 7 - 5 * 0.5 = 4.5, so
        // red is scaled by 0.2222; at t = 0 it is 1/7. This keeps the summed taps at the picture's
        // own brightness.
        const f32 sums[4] = {2.0f, 3.0f, 2.0f, 1.0f};
        f32 v[4];
        for (i32 c = 0; c < 4; ++c)
            v[c] = 1.0f / (7.0f + (sums[c] - 7.0f) * t);
        param->SetVector(v[0], v[1], v[2], v[3]);
    }
    else if (n == kPreHUD)
        param->SetTexture(PreHUDPicture());
    else if (n == kBloomScale)
        SetBloomScale(param, s, s.bloomDown);
    else
        param->SetFloat(s.menuFade);
    return true;
}

// ---- Bloom ----------------------------------------------------------------------------------

PostProcessDownsampleShader::PostProcessDownsampleShader()
{
    // The upsample shader uses this same effect file and name with another technique. Each of the
    // two acquires it once and releases it once.
    AcquireWithTechnique(kPostProcessEffectFile, ZHashedString(kPostProcessName), "PostProcessDownsample", this);
}

PostProcessDownsampleShader::~PostProcessDownsampleShader()
{
    defaultTechnique = nullptr;
    ReleaseEffect(ZHashedString(kPostProcessName));
}

bool PostProcessDownsampleShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kPreHUD("PreHUDBuffer"), kDownsample("DownsampleBuffer"), kBloomScale("BloomScale"),
        kPause("PauseOpacity"), kFit("DownsampleFit"), kBounds("DownsampleBounds");
    const ZHashedString n = param->name;
    // This is the upsample's input, not this pass's. It counts as handled, with nothing set.
    if (n == kDownsample)
        return true;
    if (n != kPreHUD && n != kBloomScale && n != kPause && n != kFit && n != kBounds)
        return ZRenderObject::SetShaderParam(param, passName, owner);
    const TelevisionState& s = TelevisionState::Get();
    if (n == kFit || n == kBounds)
    {
        // Both rectangles are kept in the television's state and are sent unchanged.
        const f32* v = n == kFit ? s.bloomFit : s.bloomBounds;
        param->SetVector(v[0], v[1], v[2], v[3]);
    }
    else if (n == kPreHUD)
        param->SetTexture(PictureAfterCamera(s));
    else if (n == kBloomScale)
        SetBloomScale(param, s, s.bloomDown);
    else
        param->SetFloat(s.menuFade);
    return true;
}

PostProcessUpsampleShader::PostProcessUpsampleShader()
{
    AcquireWithTechnique(kPostProcessEffectFile, ZHashedString(kPostProcessName), "PostProcessUpsample", this);
}

PostProcessUpsampleShader::~PostProcessUpsampleShader()
{
    defaultTechnique = nullptr;
    ReleaseEffect(ZHashedString(kPostProcessName));
}

bool PostProcessUpsampleShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kPreHUD("PreHUDBuffer"), kDownsample("DownsampleBuffer"), kBloomScale("BloomScale"),
        kPause("PauseOpacity"), kDownsampled("Downsampled Buffer");
    const ZHashedString n = param->name;
    // The mirror of the downsample: here the full picture is the input that goes unused.
    if (n == kPreHUD)
        return true;
    if (n != kDownsample && n != kBloomScale && n != kPause)
        return ZRenderObject::SetShaderParam(param, passName, owner);
    const TelevisionState& s = TelevisionState::Get();
    // The scale comes from bloomUp here, where the downsample uses bloomDown, so the two can be
    // tuned apart.
    if (n == kDownsample)
        param->SetTexture(kDownsampled);
    else if (n == kBloomScale)
        SetBloomScale(param, s, s.bloomUp);
    else
        param->SetFloat(s.menuFade);
    return true;
}

// ---- Pre-HUD pass ---------------------------------------------------------------------------

namespace
{
i32 FXAAIndex(i32 level)
{
    // Keeps the index inside the five-entry tables: -1 becomes 0 and 9 becomes 4. GetEffectFile
    // and GetShaderName both go through it, so file and name agree for out-of-range levels too.
    return level < 0 ? 0 : (level > 4 ? 4 : level);
}
} // namespace

const char* PreHUDShader::GetEffectFile(i32 fxaaLevel)
{
    static const char* kFiles[5] = {"Ostrel_FXAA_None.fxo", "Ostrel_FXAA_Low.fxo", "Ostrel_FXAA_Medium.fxo",
                                    "Ostrel_FXAA_High.fxo", "Ostrel_FXAA_Ultra.fxo"};
    return kFiles[FXAAIndex(fxaaLevel)];
}

const char* PreHUDShader::GetShaderName(i32 fxaaLevel)
{
    static const char* kNames[5] = {
        "Ostrel PreHUD_Pass Shader (FXAA: None)", "Ostrel PreHUD_Pass Shader (FXAA: Low)",
        "Ostrel PreHUD_Pass Shader (FXAA: Medium)", "Ostrel PreHUD_Pass Shader (FXAA: High)",
        "Ostrel PreHUD_Pass Shader (FXAA: Ultra)"};
    return kNames[FXAAIndex(fxaaLevel)];
}

// The name is stored before the body acquires with it, and the destructor releases that stored
// name, so the level itself need not be kept.
PreHUDShader::PreHUDShader(i32 fxaaLevel) : effectName(GetShaderName(fxaaLevel))
{
    if (ZEffect* effect = AcquireWithTechnique(GetEffectFile(fxaaLevel), effectName, "PreHUDPassTechnique", this))
        linearBloomTechnique = effect->FindTechnique(ZHashedString("PreHUDPassLinearBloom"));
}

ZEffectTechnique* PreHUDShader::GetTechniqueForPass(ZHashedString passName)
{
    ZEffectTechnique* technique = ZHmdShader::GetTechniqueForPass(passName);
    // Raising to the power of 1 changes nothing, so the variant without it can be used. The test
    // is exact: 1.001 keeps the default technique.
    if (technique == defaultTechnique && linearBloomTechnique && TelevisionState::Get().bloomPower == 1.0f)
        return linearBloomTechnique;
    return technique;
}

PreHUDShader::~PreHUDShader()
{
    defaultTechnique = nullptr;
    linearBloomTechnique = nullptr;
    ReleaseEffect(effectName);
}

bool PreHUDShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kPause("PauseOpacity"), kBloomScalar("BloomScalar"), kBloomPower("BloomPower"),
        kBackbuffer("PreHUDPassBackbuffer"), kUpsampled("UpsampledBuffer"), kRcpFrame("rcpFrame"),
        kUseFXAA("bUseFXAA"), kFadeOut("FadeOut"), kBloomPicture("Downsampled Buffer"), kBloomRect("BloomRect");
    const ZHashedString n = param->name;
    // As in the camera effects, the last branch below takes whatever is left, here FadeOut, so
    // this list and the chain have to be changed together.
    if (n != kPause && n != kBloomScalar && n != kBloomPower && n != kBackbuffer && n != kUpsampled &&
        n != kRcpFrame && n != kUseFXAA && n != kFadeOut && n != kBloomRect)
        return ZHmdShader::SetShaderParam(param, passName, owner);
    const TelevisionState& s = TelevisionState::Get();
    // BloomScalar is 0 while crtSim is off, whatever bloom holds. At 1920 x 1080 rcpFrame is about
    // (0.000521, 0.000926). bUseFXAA is true at all levels, since the level was already settled by
    // the effect file the constructor picked.
    if (n == kBloomRect)
        param->SetVector(s.bloomRect[0], s.bloomRect[1], s.bloomRect[2], s.bloomRect[3]);
    else if (n == kPause)
        param->SetFloat(s.menuFade);
    else if (n == kBloomScalar)
        param->SetFloat(s.crtSim ? s.bloom : 0.0f);
    else if (n == kBloomPower)
        param->SetFloat(s.bloomPower);
    else if (n == kBackbuffer)
        param->SetTexture(PictureAfterCamera(s));
    else if (n == kUpsampled)
        param->SetTexture(kBloomPicture);  // read filtered: the upsample draws nothing
    else if (n == kRcpFrame)
        param->SetVector(1.0f / static_cast<f32>(s.screenWidth), 1.0f / static_cast<f32>(s.screenHeight), 0.0f,
                         0.0f);
    else if (n == kUseFXAA)
        param->SetBool(true);
    else
        param->SetFloat(s.fadeOut);
    return true;
}

// ---- Backdrop, HUD clear, pixel screens -----------------------------------------------------

BackdropShader::BackdropShader()
{
    AcquireWithTechnique("backdrop.fxo", ZHashedString("Backdrop Shader"), "BackdropTech", this);
}

BackdropShader::~BackdropShader()
{
    defaultTechnique = nullptr;
    // Has to be the same literal the constructor acquired with, or the effect is never given back.
    ReleaseEffect(ZHashedString("Backdrop Shader"));
}

bool BackdropShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kColour("BackdropColor");
    if (param->name != kColour)
        return ZRenderObject::SetShaderParam(param, passName, owner);
    // Read from the field at each request, so a new colour needs no other call.
    param->SetVector(backdropColor[0], backdropColor[1], backdropColor[2], backdropColor[3]);
    return true;
}

HUDClearShader::HUDClearShader()
{
    // Needs no SetShaderParam of its own, as this class supplies no values; it just selects the
    // technique.
    AcquireWithTechnique("hudclear.fxo", ZHashedString("HUD Clear Shader"), "HUDClear", this);
}

HUDClearShader::~HUDClearShader()
{
    defaultTechnique = nullptr;
    ReleaseEffect(ZHashedString("HUD Clear Shader"));
}

