// What the benchmarks of the display's passes share: the plain copy pass's
// shader (the copy effect reading the pre-HUD target, the baseline the
// passes are measured against), the median of a set of timings, and the
// time of one frame of the enabled passes with the device finishing it,
// without or with the present to the window.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/ZGraphicsDevice.h"
#include "render/ZEffect.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZShader.h"

class CopyShader : public ZShaderBase
{
public:
    CopyShader()
    {
        if (ZEffect* effect = ZShaderMgr::StaticAcquireEffect("Bench_Copy_Pass.fxo", kEffect))
            defaultTechnique = effect->FindTechnique(ZHashedString("CopyTechnique"));
    }
    ~CopyShader() override
    {
        if (ZShaderMgr* effects = ZShaderMgr::GetExisting())
            effects->ReleaseEffect(kEffect);
    }
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override
    {
        if (param->name != ZHashedString("CopySource"))
            return ZShaderBase::SetShaderParam(param, passName, owner);
        param->SetTexture(ZHashedString("__ZOLT_PreHUD_Pass_Texture"));
        return true;
    }

private:
    inline static const ZHashedString kEffect{"Bench Copy Pass"};
};

inline double Median(std::vector<double>& values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

// Has the device finish what was drawn.
inline void FinishFrame(ZRenderer* renderer)
{
    ZGraphicsDevice* device = renderer->GetDevice();
    device->IssueFrameFence();
    device->WaitFrameFence();
}

// Seconds to draw one frame of the passes that are enabled and have the
// device finish it.
inline double TimeFrame(ZRenderer* renderer)
{
    const auto start = std::chrono::steady_clock::now();
    ZRenderPasses(renderer, ZHashedString(""));
    FinishFrame(renderer);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds to draw one frame of the passes that are enabled, present it to
// the window and have the device finish it.
inline double TimeShownFrame(ZRenderer* renderer)
{
    const auto start = std::chrono::steady_clock::now();
    ZRenderPasses(renderer, ZHashedString(""));
    renderer->GetDevice()->Present();
    FinishFrame(renderer);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
