/*
 * Keeps one process-wide display state and passes it to the camera and to shaders. Constructing
 * the wrapper installs CameraQuery in ZCamera and destroying it removes the query again. The
 * shader class looks parameters up by hashed name and reads the current state at each call.
 */
#include "render/ZHmd.h"

#include "render/ZEffect.h"

#include <cmath>

#include "render/ZCamera.h"

namespace
{
ZHmd* gHmd = nullptr;
ZHmd::EnabledQuery gEnabledQuery = nullptr;

bool CameraQuery(ZCameraHmdState& out)
{
    // Does not create the wrapper; without one, out is left untouched.
    ZHmd* hmd = ZHmd::GetExisting();
    if (!hmd)
        return false;
    out.active = hmd->IsActive();
    out.eye = hmd->eye;
    out.verticalFov = hmd->GetVerticalFOV();
    return out.active;
}
}  // namespace

void ZHmd::SetEnabledQuery(EnabledQuery query)
{
    gEnabledQuery = query;
}

ZHmd* ZHmd::GetInstance()
{
    if (!gHmd)
        gHmd = new ZHmd();
    return gHmd;
}

ZHmd* ZHmd::GetExisting()
{
    return gHmd;
}

void ZHmd::DestroyInstance()
{
    ZHmd* doomed = gHmd;
    // Cleared first, so a camera query during the destruction finds no wrapper.
    gHmd = nullptr;
    delete doomed;
}

ZHmd::ZHmd()
{
    Init();
    ZCamera::SetHmdQuery(&CameraQuery);
}

ZHmd::~ZHmd()
{
    ZCamera::SetHmdQuery(nullptr);
}

void ZHmd::Init()
{
    eye = 0;
    projectionCentreOffset = 0.0f;
    viewportWidthFraction = 1.0f;
    viewportXFraction = 0.0f;
    verticalScale = 1.0f;
    fieldOfViewScale = 1.0f;
    distortion[0] = 1.0f;
    distortion[1] = distortion[2] = distortion[3] = 0.0f;
    // No display SDK on this platform: with the game asking for a display
    // or not, none is found and the wrapper stays inactive.
}

void ZHmd::ApplyDisplayInfo(const DisplayInfo& info)
{
    displayInfo = info;
    active = true;
    for (u32 i = 0; i < 4; ++i)
        distortion[i] = info.distortion[i];
    // Width 0.16 and separation 0.064 give 1 - 0.128 / 0.16 = 0.2. A width of 0 gives 0 instead of
    // a division by zero.
    centreOffset = info.screenWidth != 0.0f ? 1.0f - 2.0f * info.lensSeparation / info.screenWidth : 0.0f;
}

bool ZHmd::IsActive() const
{
    // Needs a query, its yes and an applied display. The game is asked at each call, so the answer
    // can change without a new display description.
    return gEnabledQuery && gEnabledQuery() && active;
}

f32 ZHmd::GetVerticalFOV() const
{
    if (!IsActive() || displayInfo.eyeToScreenDistance == 0.0f)
        return 1.0471976f;
    // Height 0.08 gives a scaled half height of about 0.0772; at an equal distance the angle is 2
    // atan(1) = pi / 2.
    return 2.0f * std::atan(displayInfo.screenHeight * 1.9296875f * 0.5f / displayInfo.eyeToScreenDistance);
}

bool ZHmdShader::GetParamValue(ZHashedString name, f32 out[4], u32& count)
{
    static const ZHashedString kLensCenter("LensCenter");
    static const ZHashedString kRiftScale("Rift_Scale");
    static const ZHashedString kRiftOffset("Rift_Offset");
    static const ZHashedString kVertScale("VertScale");
    static const ZHashedString kFOVScale("FOVScale");
    static const ZHashedString kWarp("HmdWarpParam");
    // Creates the wrapper when there is none, so a shader always gets at least the neutral values.
    const ZHmd* hmd = ZHmd::GetInstance();
    // Preset for the five single floats; the warp vector and the unknown name overwrite it.
    count = 1;
    if (name == kLensCenter)
        out[0] = hmd->projectionCentreOffset;
    else if (name == kRiftScale)
        out[0] = hmd->viewportWidthFraction;
    else if (name == kRiftOffset)
        out[0] = hmd->viewportXFraction;
    else if (name == kVertScale)
        out[0] = hmd->verticalScale;
    else if (name == kFOVScale)
        out[0] = hmd->fieldOfViewScale;
    else if (name == kWarp)
    {
        for (u32 i = 0; i < 4; ++i)
            out[i] = hmd->distortion[i];
        count = 4;
    }
    else
    {
        count = 0;
        return false;
    }
    return true;
}

bool ZHmdShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    f32 values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    u32 count = 0;
    if (!GetParamValue(param->name, values, count))
        return ZShaderBase::SetShaderParam(param, passName, owner);
    if (count == 4)
        param->SetVector(values[0], values[1], values[2], values[3]);
    else
        param->SetFloat(values[0]);
    return true;
}
