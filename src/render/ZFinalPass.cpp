/*
 * Builds the colour-blind tables and hands two full-screen shaders the values their effects ask
 * for. BuildColorBlindMatrices has to run before the final pass reads the tables, which are global
 * and hold zeros until then. Each shader acquires its effect by file and hashed name when
 * constructed, takes a technique from it if there is one, and gives the effect back under the same
 * name when destroyed. In between, SetShaderParam is asked about one parameter at a time: it
 * matches the name, reads the current render settings and passes unknown names on to ZHmdShader.
 */
#include "render/ZFinalPass.h"

#include <cmath>
#include <cstring>

#include "render/ZEffect.h"
#include "render/ZRenderSettings.h"

f32 gColorBlindSimulation[5][16];
f32 gColorBlindCorrection[5][16];

namespace
{
void SetIdentity(f32 m[16])
{
    // In a 4x4 stored as 16 values the diagonal sits at 0, 5, 10 and 15, the multiples of 5.
    for (u32 i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// Rows 0..2 (three values each) into a 4x4 that is the identity otherwise.
void SetRows(f32 m[16], const f32 rows[9])
{
    SetIdentity(m);
    for (u32 r = 0; r < 3; ++r)
        for (u32 c = 0; c < 3; ++c)
            m[r * 4 + c] = rows[r * 3 + c];
}

void TransposeInPlace(f32 m[16])
{
    // Starting c at r + 1 swaps each pair once; a full loop would swap every pair back again.
    for (u32 r = 0; r < 4; ++r)
        for (u32 c = r + 1; c < 4; ++c)
        {
            const f32 t = m[r * 4 + c];
            m[r * 4 + c] = m[c * 4 + r];
            m[c * 4 + r] = t;
        }
}

f32 Dot3(const f32* a, const f32* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Brings a setting into 0..max before it indexes a table: with max 4, -1 gives 0 and 7 gives 4.
i32 ClampIndex(i32 value, i32 max) { return value < 0 ? 0 : (value > max ? max : value); }

const char* kFinalEffectFile = "__ZOLT_Final_Pass.fxo";
const char* kFinalEffectName = "__Final_Pass Shader";
}  // namespace

void ChooseColorBlindCorrection(const f32 s[16], f32 correction[16])
{
    // Rows are four values apart but only their first three values are compared. Each sum leaves
    // out one pair: a holds the pairs with row 0, b those with row 1, c those with row 2. For
    // simulation 1 they are about 0.613, 0.615 and 0.212, so c wins and the third set of rows is
    // used.
    const f32* r0 = s;
    const f32* r1 = s + 4;
    const f32* r2 = s + 8;
    const f32 a = Dot3(r0, r1) + Dot3(r0, r2);
    const f32 b = Dot3(r0, r1) + Dot3(r1, r2);
    const f32 c = Dot3(r0, r2) + Dot3(r1, r2);
    if (a < b && a < c)
    {
        const f32 rows[9] = {0.7239709f, 0.0f, 0.2760291f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
        SetRows(correction, rows);
    }
    else if (b < a && b < c)
    {
        const f32 rows[9] = {0.0f, 0.0f, 1.0f, 0.3374718f, 0.6625282f, 0.0f, 0.0f, 0.0f, 1.0f};
        SetRows(correction, rows);
    }
    else if (c < a && c < b)
    {
        const f32 rows[9] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.8373752f, 0.1626248f};
        SetRows(correction, rows);
    }
    else
        SetIdentity(correction);
}

// Rebuilds everything from the constants, so calling it again gives the same tables.
void BuildColorBlindMatrices()
{
    // Each row of three adds up to 1, so a grey keeps its value.
    static const f32 kSimulation[5][9] = {
        {1, 0, 0, 0, 1, 0, 0, 0, 1},
        {0.567f, 0.433f, 0, 0.558f, 0.442f, 0, 0, 0.242f, 0.758f},
        {0.625f, 0.375f, 0, 0.7f, 0.3f, 0, 0, 0.3f, 0.7f},
        {0.95f, 0.05f, 0, 0, 0.433f, 0.567f, 0, 0.475f, 0.525f},
        {0.299f, 0.587f, 0.114f, 0.299f, 0.587f, 0.114f, 0.299f, 0.587f, 0.114f},
    };
    for (u32 t = 0; t < 5; ++t)
        SetRows(gColorBlindSimulation[t], kSimulation[t]);
    // The loop below stops at type 3, so the greyscale type gets its correction here.
    SetIdentity(gColorBlindCorrection[4]);
    for (u32 t = 0; t < 4; ++t)
        ChooseColorBlindCorrection(gColorBlindSimulation[t], gColorBlindCorrection[t]);
    // Transposing must come last: ChooseColorBlindCorrection compares rows, and after this step it
    // would be reading columns.
    for (u32 t = 0; t < 5; ++t)
    {
        TransposeInPlace(gColorBlindSimulation[t]);
        TransposeInPlace(gColorBlindCorrection[t]);
    }
}

// --- final pass ----------------------------------------------------------------------

ZFinalPassShader::ZFinalPassShader()
{
    // Each entry is the upper left 2x2 block, row by row, of a turn by 0, 1, 2 or 3 quarters.
    // Entries 1 and 3 are each other's transpose, so a change of row order would swap these two
    // directions.
    static const f32 kBlocks[4][4] = {{1, 0, 0, 1}, {0, -1, 1, 0}, {-1, 0, 0, -1}, {0, 1, -1, 0}};
    for (u32 t = 0; t < 4; ++t)
    {
        SetIdentity(rotation[t]);
        rotation[t][0] = kBlocks[t][0];
        rotation[t][1] = kBlocks[t][1];
        rotation[t][4] = kBlocks[t][2];
        rotation[t][5] = kBlocks[t][3];
    }
    ZEffect* effect = ZShaderMgr::StaticAcquireEffect(kFinalEffectFile, ZHashedString(kFinalEffectName));
    if (effect)
        if (ZEffectTechnique* technique = effect->FindTechnique(ZHashedString("FinalPassTechnique")))
            defaultTechnique = technique;
}

ZFinalPassShader::~ZFinalPassShader()
{
    if (ZShaderMgr* effects = ZShaderMgr::GetExisting())
        effects->ReleaseEffect(ZHashedString(kFinalEffectName));
}

bool ZFinalPassShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    // Hashed once, on the first call; after that each parameter costs only comparisons.
    static const ZHashedString kBackbuffer("FinalPassBackbuffer"), kTate("tateMat"), kBrightness("Brightness"),
        kCorrection("CorrectionMatrix"), kCorrectionIntensity("CorrectionIntensity"),
        kSimulation("SimulationMatrix"), kSimulationIntensity("SimulationIntensity");
    const ZHashedString n = param->name;
    if (n == kBackbuffer)
    {
        param->SetTexture(ZHashedString("__ZOLT_Final_Pass_Texture"));
        return true;
    }
    // Names of other shaders leave here, before the settings are fetched. The last else below
    // relies on this test: a new name must be added both here and to the chain, or it would
    // receive the simulation intensity.
    if (n != kTate && n != kBrightness && n != kCorrection && n != kCorrectionIntensity && n != kSimulation &&
        n != kSimulationIntensity)
        return ZHmdShader::SetShaderParam(param, passName, owner);
    const ZRenderSettings settings = ZRenderSettings::Get();
    // Both colour-blind tables have five entries, so the one clamped index serves either.
    const i32 type = ClampIndex(settings.colorBlindType, 4);
    if (n == kTate)
        param->SetMatrix(rotation[ClampIndex(settings.tate, 3)]);
    else if (n == kBrightness)
        param->SetFloat(settings.brightnessFactor);
    else if (n == kCorrection)
        param->SetMatrix(gColorBlindCorrection[type]);
    else if (n == kCorrectionIntensity)
        param->SetFloat(settings.colorBlindCorrection);
    else if (n == kSimulation)
        param->SetMatrix(gColorBlindSimulation[type]);
    else
        param->SetFloat(settings.colorBlindSimulation);
    return true;
}

// --- pre-HUD pass --------------------------------------------------------------------

const char* ZPreHUDPassShader::GetEffectFile(i32 level)
{
    // Must stay in the same order as the names in GetEffectName, since one level indexes both.
    static const char* kFiles[5] = {"__ZOLT_FXAA_None.fxo", "__ZOLT_FXAA_Low.fxo", "__ZOLT_FXAA_Medium.fxo",
                                    "__ZOLT_FXAA_High.fxo", "__ZOLT_FXAA_Ultra.fxo"};
    return kFiles[ClampIndex(level, 4)];
}

const char* ZPreHUDPassShader::GetEffectName(i32 level)
{
    static const char* kNames[5] = {
        "__PreHUD_Pass Shader (FXAA: None)", "__PreHUD_Pass Shader (FXAA: Low)",
        "__PreHUD_Pass Shader (FXAA: Medium)", "__PreHUD_Pass Shader (FXAA: High)",
        "__PreHUD_Pass Shader (FXAA: Ultra)"};
    return kNames[ClampIndex(level, 4)];
}

ZPreHUDPassShader::ZPreHUDPassShader(i32 level)
{
    // Kept because the destructor releases by name and the level is not stored. File and name
    // clamp the level alike, so level 9 gives the Ultra file with the Ultra name.
    effectName = ZHashedString(GetEffectName(level));
    ZEffect* effect = ZShaderMgr::StaticAcquireEffect(GetEffectFile(level), effectName);
    if (effect)
        if (ZEffectTechnique* technique = effect->FindTechnique(ZHashedString("PreHUDPassTechnique")))
            defaultTechnique = technique;
}

ZPreHUDPassShader::~ZPreHUDPassShader()
{
    if (ZShaderMgr* effects = ZShaderMgr::GetExisting())
        effects->ReleaseEffect(effectName);
}

bool ZPreHUDPassShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kBackbuffer("PreHUDPassBackbuffer"), kRcpFrame("rcpFrame"), kUseFXAA("bUseFXAA"),
        kFadeOut("FadeOut");
    const ZHashedString n = param->name;
    // The chain covers four names. bUseFXAA is true at every level, None included; the levels
    // differ in the effect file that was loaded.
    if (n == kBackbuffer)
        param->SetTexture(ZHashedString("__ZOLT_PreHUD_Pass_Texture"));
    else if (n == kRcpFrame)
    {
        const ZRenderSettings settings = ZRenderSettings::Get();
        // The size of one pixel as a fraction of the screen: 1920 x 1080 gives about 0.00052 and
        // 0.00093.
        param->SetVector(1.0f / f32(settings.screenWidth), 1.0f / f32(settings.screenHeight), 0.0f, 0.0f);
    }
    else if (n == kUseFXAA)
        param->SetBool(true);
    else if (n == kFadeOut)
        param->SetFloat(ZRenderSettings::Get().fadeOut);
    else
        return ZHmdShader::SetShaderParam(param, passName, owner);
    return true;
}
