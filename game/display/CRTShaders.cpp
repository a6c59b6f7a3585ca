/*
 * Turns the television's state into shader parameters and chooses the techniques that draw the
 * glass, the casing and the plain frame. Constructors acquire effects and textures by name, and
 * destructors release them by the same names. A parameter request is matched by hashed name and
 * passed down the class chain until a handler knows it. The glass can be drawn in two steps: a
 * pass of its own draws the terms, and the glass then reads them while readTerms is set.
 * AppendTermsKey sends its requests through the same handler as drawing does, so the key holds the
 * numbers the effect would be given.
 */
#include "game/display/CRTShaders.h"

#include "core/ZMath.h"
#include "game/display/TelevisionState.h"
#include "render/ZCamera.h"
#include "render/ZEffect.h"
#include "render/ZTextureMgr.h"

#include <vector>

namespace
{
// The three camera values of the glass and the casing; left unchanged
// (but answered) without a camera. False for other names.
bool SetCameraParam(ZEffectParam* param, const TelevisionState& state)
{
    static const ZHashedString kNear("nearPlaneDepth"), kInvRange("invNearFarPlaneDepth"), kCamPos("camPos");
    const ZHashedString n = param->name;
    // The name is tested before the camera, so a foreign name gives false with or without a camera
    // and the caller can pass it on.
    if (n != kNear && n != kInvRange && n != kCamPos)
        return false;
    ZCamera* camera = state.camera;
    if (!camera)
        return true;
    if (n == kNear)
        param->SetFloat(camera->GetNearPlane());
    else if (n == kInvRange)
        param->SetFloat(1.0f / (camera->GetFarPlane() - camera->GetNearPlane()));
    else
    {
        // The position goes out as x, y, z with a zero in the fourth place.
        const ZVector3& p = camera->GetPosition();
        param->SetVector(p.x, p.y, p.z, 0.0f);
    }
    return true;
}

// Returns the effect even when the technique is missing; the shader's default technique then stays
// as it was. The name given here is the one ReleaseEffect must be given later.
ZEffect* AcquireWithTechnique(const char* file, const char* name, const char* technique, ZShaderBase* shader)
{
    ZEffect* effect = ZShaderMgr::StaticAcquireEffect(file, ZHashedString(name));
    if (effect)
        if (ZEffectTechnique* found = effect->FindTechnique(ZHashedString(technique)))
            shader->defaultTechnique = found;
    return effect;
}

void ReleaseEffect(const char* name)
{
    if (ZShaderMgr* effects = ZShaderMgr::GetExisting())
        effects->ReleaseEffect(ZHashedString(name));
}
} // namespace

f32 CRTPictureScale(i32 frameWidth, f32 pixelAspectRatio)
{
    // A 256-wide frame with square pixels gives 256 / 240 / 1.3333 = 0.8. The scale reaches 1, an
    // exact 4:3 picture, at a pixel aspect ratio of 1.25.
    return static_cast<f32>(frameWidth) / 240.0f / 1.3333334f * pixelAspectRatio;
}

FrameFit FitFrameToWindow(i32 frameWidth, f32 pixelAspectRatio, i32 width, i32 height)
{
    FrameFit fit;
    // Here a is the window's aspect and p the picture's. A height of zero or less counts as 1,
    // which keeps the division defined.
    const f32 a = static_cast<f32>(width) / static_cast<f32>(height > 0 ? height : 1);
    const f32 p = static_cast<f32>(frameWidth) / 240.0f * UsablePixelAspectRatio(pixelAspectRatio);
    // The window is at least as wide as the picture, so the bars go left and right. For a 256-wide
    // frame with a usable ratio of 1 in a 1920 x 1080 window, p is 1.0667 and a is 1.7778: the
    // scalar is 1.6667 and the offset -0.3333. Window x from 0.2 to 0.8 then covers the frame from
    // 0 to 1, and what lies outside that range is bar.
    if (!(p > a))
    {
        fit.scalar[0] = a / p;
        fit.offset[0] = (1.0f - a / p) * 0.5f;
    }
    else
    {
        // The window is narrower than the picture, so the bars go above and below. Only y changes;
        // x keeps the scalar 1 and offset 0 that FrameFit starts with.
        fit.scalar[1] = p / a;
        fit.offset[1] = (1.0f - p / a) * 0.5f;
    }
    return fit;
}

// ---- CRT base -------------------------------------------------------------------------

bool CRTShaderBase::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    // The hashed names are static, so they are built on the first call and reused after that.
    static const ZHashedString kSize("ScreenSize"), kRcpSize("RcpScreenSize"), kSharpness("PixelSharpness");
    const ZHashedString n = param->name;
    if (n != kSize && n != kRcpSize && n != kSharpness)
        return ZRenderObject::SetShaderParam(param, passName, owner);
    const TelevisionState& state = TelevisionState::Get();
    const f32 width = static_cast<f32>(state.frameWidth);
    if (n == kSize)
        param->SetVector(width, 240.0f, 0.0f, 0.0f);
    else if (n == kRcpSize)
        param->SetVector(1.0f / width, 0.0041666669f, 0.0f, 0.0f);
    else
        param->SetFloat(ZMath::Clamp(1.0f - state.pixelSharpness, 0.01f, 0.99f));
    return true;
}

// ---- Scanlines ------------------------------------------------------------------------

ScanlinesShader::ScanlinesShader()
{
    // The glass and the casing both derive from this class, so each of them makes this acquisition
    // and its matching release under the one id.
    ZTextureMgr::StaticAcquireTexture(kTextureFile, ZHashedString(kTextureId));
}

ScanlinesShader::~ScanlinesShader()
{
    if (ZTextureMgr* textures = ZTextureMgr::GetExisting())
        textures->ReleaseTexture(ZHashedString(kTextureId));
}

bool ScanlinesShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    // The order must match kNames below, because the index found there is used as the case here. A
    // new parameter needs an entry at the same position in both and a case in the switch.
    enum Kind
    {
        kOverscan,
        kDim,
        kSat,
        kRefl,
        kBarrel,
        kScanBright,
        kScanOpacity,
        kDiffuse,
        kSpecular,
        kSpecPower,
        kFresnel,
        kLightPos,
        kUVScalar,
        kUVOffset,
        kFrameMap,
        kScanlinesMap,
        kMaskScale,
        kMaskOffset,
        kCount
    };
    static const ZHashedString kNames[kCount] = {
        ZHashedString("Tuning_Overscan"),         ZHashedString("Tuning_Dimming"),
        ZHashedString("Tuning_Satur"),            ZHashedString("Tuning_ReflScalar"),
        ZHashedString("Tuning_Barrel"),           ZHashedString("Tuning_Scanline_Brightness"),
        ZHashedString("Tuning_Scanline_Opacity"), ZHashedString("Tuning_Diff_Brightness"),
        ZHashedString("Tuning_Spec_Brightness"),  ZHashedString("Tuning_Spec_Power"),
        ZHashedString("Tuning_Fres_Brightness"),  ZHashedString("Tuning_LightPos"),
        ZHashedString("UVScalar"),                ZHashedString("UVOffset"),
        ZHashedString("compFrameMap"),            ZHashedString("scanlinesMap"),
        ZHashedString("CRTMask_Scale"),           ZHashedString("CRTMask_Offset")};
    static const ZHashedString kScanlinesId(kTextureId);
    i32 kind = 0;
    // A linear search that stops at kCount when nothing matches; the request then belongs to the
    // base class.
    while (kind < kCount && kNames[kind] != param->name)
        ++kind;
    if (kind == kCount)
        return CRTShaderBase::SetShaderParam(param, passName, owner);

    const TelevisionState& s = TelevisionState::Get();
    const f32 scale = CRTPictureScale(s.frameWidth, s.pixelAspectRatio);
    switch (kind)
    {
    // The reciprocal is sent, so a larger overscan gives a smaller factor: 1.25 would be sent as
    // 0.8.
    case kOverscan: param->SetFloat(1.0f / UsableOverscan(s.overscan)); break;
    case kDim: param->SetFloat(s.dim); break;
    case kSat: param->SetFloat(s.sat); break;
    case kRefl: param->SetFloat(s.refl); break;
    case kBarrel: param->SetFloat(s.barrel); break;
    case kScanBright: param->SetFloat(s.scanBright); break;
    case kScanOpacity: param->SetFloat(s.scanOpacity); break;
    case kDiffuse: param->SetFloat(s.diffuseLight); break;
    case kSpecular: param->SetFloat(s.specularLight); break;
    case kSpecPower: param->SetFloat(s.specularPower); break;
    case kFresnel: param->SetFloat(s.fresnelLight); break;
    // The first component is fixed at -10; the two settings fill the second and third with their
    // signs turned.
    case kLightPos: param->SetVector(-10.0f, -s.lightPosX, -s.lightPosY, 0.0f); break;
    // Only y is scaled, and the offset in the next case centres it. At a scale of 0.8 the offset
    // is 0.1, so 0 .. 1 down the glass becomes 0.1 .. 0.9 of the frame. The two cases must use the
    // same scale or the picture moves off centre.
    case kUVScalar: param->SetVector(1.0f, scale, 0.0f, 0.0f); break;
    case kUVOffset: param->SetVector(0.0f, (1.0f - scale) * 0.5f, 0.0f, 0.0f); break;
    // The toggle goes into the choice of composite frame, so it has to be set for the current
    // frame before the glass or casing is drawn.
    case kFrameMap: param->SetTexture(ScreenSourceFrame(s, frameToggle)); break;
    case kScanlinesMap: param->SetTexture(kScanlinesId); break;
    // Half the frame's width but its full height: a 256-wide frame gives 128 by 240.
    case kMaskScale: param->SetVector(static_cast<f32>(s.frameWidth) * 0.5f, 240.0f, 0.0f, 0.0f); break;
    // The one kind without a case of its own is kMaskOffset, which is zero.
    default: param->SetVector(0.0f, 0.0f, 0.0f, 0.0f); break;
    }
    return true;
}

// ---- Screen and monitor ----------------------------------------------------------------

ScreenShader::ScreenShader()
{
    ZEffect* effect = AcquireWithTechnique(kEffectFile, kName, kTechnique, this);
    ZEffectTechnique* terms = effect ? effect->FindTechnique(ZHashedString(kTermsTechnique)) : nullptr;
    fromTermsTechnique = effect ? effect->FindTechnique(ZHashedString(kFromTermsTechnique)) : nullptr;
    // An effect without both techniques draws the glass whole, and nothing
    // in the terms' pass.
    if (!terms || !fromTermsTechnique)
        terms = fromTermsTechnique = nullptr;
    passTechniques.Insert(ZHashedString(kTermsPass), terms);
}

ScreenShader::~ScreenShader()
{
    // These pointers lead into the effect, so they are cleared before it is released. The base
    // destructor runs afterwards and releases the scanline texture.
    defaultTechnique = nullptr;
    fromTermsTechnique = nullptr;
    passTechniques.Clear();
    ReleaseEffect(kName);
}

ZEffectTechnique* ScreenShader::GetTechniqueForPass(ZHashedString passName)
{
    // Only the default technique is swapped. The terms' pass has its own entry in passTechniques,
    // so it keeps drawing the terms and does not turn to reading the target it is filling.
    ZEffectTechnique* technique = ScanlinesShader::GetTechniqueForPass(passName);
    if (technique == defaultTechnique && readTerms && fromTermsTechnique)
        return fromTermsTechnique;
    return technique;
}

bool ScreenShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kTermsMap("glassTermsMap"), kTermsTarget(kTermsTargetName);
    if (param->name == kTermsMap)
    {
        // The target is bound by the name it is registered under; the shader holds no pointer to
        // it.
        param->SetTexture(kTermsTarget);
        return true;
    }
    // The camera's names are tried before the scanline ones. Without a camera they still count as
    // answered, so they do not reach the base classes.
    if (SetCameraParam(param, TelevisionState::Get()))
        return true;
    return ScanlinesShader::SetShaderParam(param, passName, owner);
}

namespace
{
// Keeps every number it is given, in order.
class KeyParam : public ZEffectParam
{
public:
    KeyParam(const ZHashedString& name, std::vector<f32>& key) : ZEffectParam(nullptr, "", 0, 1), key(key)
    {
        // The constructor's argument hides the member of the same name, hence the explicit this.
        this->name = name;
    }
    void SetFloat(f32 value) override { key.push_back(value); }
    void SetVector(f32 x, f32 y, f32 z, f32 w) override { key.insert(key.end(), {x, y, z, w}); }

private:
    std::vector<f32>& key;
};
} // namespace

// Appends without clearing, so the caller must start with an empty key or allow for what is in it.
// The names are asked in a fixed order, which lets two keys be compared number by number. With a
// camera the list gives 33 numbers: nine floats and six vectors of four. Without one, camPos
// writes nothing and the key is four shorter, so the two cases differ in length. A new value read
// by the terms technique must be added here, or old terms would be kept after it changes.
void ScreenShader::AppendTermsKey(std::vector<f32>& key)
{
    // Every value the terms technique reads but the glass's matrices, which
    // its entity answers.
    static const ZHashedString kNames[] = {
        ZHashedString("camPos"),
        ZHashedString("Tuning_Overscan"),
        ZHashedString("Tuning_Dimming"),
        ZHashedString("Tuning_ReflScalar"),
        ZHashedString("Tuning_Barrel"),
        ZHashedString("Tuning_Scanline_Opacity"),
        ZHashedString("Tuning_Diff_Brightness"),
        ZHashedString("Tuning_Spec_Brightness"),
        ZHashedString("Tuning_Spec_Power"),
        ZHashedString("Tuning_Fres_Brightness"),
        ZHashedString("Tuning_LightPos"),
        ZHashedString("UVScalar"),
        ZHashedString("UVOffset"),
        ZHashedString("CRTMask_Scale"),
        ZHashedString("CRTMask_Offset"),
    };
    for (const ZHashedString& name : kNames)
    {
        KeyParam param(name, key);
        SetShaderParam(&param, ZHashedString(kTermsPass), this);
    }
}

MonitorShader::MonitorShader()
{
    AcquireWithTechnique(kEffectFile, kName, kTechnique, this);
    // The casing has no part in the glass's terms.
    passTechniques.Insert(ZHashedString(ScreenShader::kTermsPass), nullptr);
}

MonitorShader::~MonitorShader()
{
    defaultTechnique = nullptr;
    passTechniques.Clear();
    ReleaseEffect(kName);
}

bool MonitorShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kColour("MonitorColor");
    const TelevisionState& state = TelevisionState::Get();
    if (param->name == kColour)
    {
        const f32 b = state.borderBrightness;
        // One brightness fills red, green and blue, so the casing's colour is a grey.
        param->SetVector(b, b, b, 0.0f);
        return true;
    }
    if (SetCameraParam(param, state))
        return true;
    return ScanlinesShader::SetShaderParam(param, passName, owner);
}

// ---- No CRT ---------------------------------------------------------------------------

NoCRTShader::NoCRTShader()
{
    // The effect is kept as well as the technique, because SelectTechnique searches it again
    // later.
    effect = AcquireWithTechnique(kEffectFile, kName, "NoCRT", this);
}

NoCRTShader::~NoCRTShader()
{
    defaultTechnique = nullptr;
    effect = nullptr;
    ReleaseEffect(kName);
}

void NoCRTShader::SelectTechnique(f32 pixelSharpness)
{
    if (!effect)
        return;
    // The comparison is exact: 0.99 still gives the filtered technique, and 1.0 gives the
    // point-sampled one.
    const char* name = pixelSharpness >= 1.0f ? "NoCRTPointSample" : "NoCRT";
    if (ZEffectTechnique* found = effect->FindTechnique(ZHashedString(name)))
        defaultTechnique = found;
}

bool NoCRTShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kOverscan("overscan"), kUVScalar("UVScalar"), kUVOffset("UVOffset"),
        kFrameMap("compFrameMap"), kCleanFrame("Clean Frame");
    const ZHashedString n = param->name;
    const TelevisionState& state = TelevisionState::Get();
    if (n == kOverscan)
        param->SetFloat(1.0f / UsableOverscan(state.overscan));
    else if (n == kUVScalar || n == kUVOffset)
    {
        // The fit is worked out anew at each request for the scalar or the offset, so a changed
        // window or frame size shows at the next draw. Both come from the same function and
        // therefore agree.
        const FrameFit fit =
            FitFrameToWindow(state.frameWidth, state.pixelAspectRatio, state.screenWidth, state.screenHeight);
        const f32* v = n == kUVScalar ? fit.scalar : fit.offset;
        param->SetVector(v[0], v[1], 0.0f, 0.0f);
    }
    else if (n == kFrameMap)
        param->SetTexture(kCleanFrame);
    else
    {
        static const ZHashedString kCamPos("camPos");
        // The no-CRT effect has the planes but not the position.
        if (n != kCamPos && SetCameraParam(param, state))
            return true;
        return CRTShaderBase::SetShaderParam(param, passName, owner);
    }
    return true;
}
