// Effects in the renderer's tests: the engine's effect files from the
// source tree and a folder of the test's own, settings answered from a
// record the test fills, and pictures written into targets by clearing
// rectangles.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "core/ZStreamMgr.h"
#include "core/ZTempHome.h"
#include "render/RendererTestUtil.h"
#include "render/ZEffect.h"
#include "render/ZRenderSettings.h"
#include "render/ZScreen.h"

namespace render_test
{
inline ZRenderSettings gSettings;
inline void AnswerSettings(ZRenderSettings& out) { out = gSettings; }

inline std::string EngineContentFolder()
{
    return PALOVEX_ENGINE_CONTENT_DIR;
}

class EffectTest : public RendererTest
{
protected:
    void InitEffects(int w, int h)
    {
        Init(w, h);
        gSettings = ZRenderSettings();
        gSettings.screenWidth = gSettings.unrotatedWidth = w;
        gSettings.screenHeight = gSettings.unrotatedHeight = h;
        ZRenderSettings::SetQuery(&AnswerSettings);
        folder = home.Path() + "/content";
        std::filesystem::create_directories(folder);
        ZStreamMgr::GetInstance()->AddFolderSource(folder.c_str());
        ZStreamMgr::GetInstance()->AddFolderSource(EngineContentFolder().c_str());
    }
    void TearDown() override
    {
        ZShaderMgr::DestroyInstance();
        ZRenderSettings::SetQuery(nullptr);
        ZStreamMgr::DestroyInstance();
        RendererTest::TearDown();
    }
    void Write(const char* name, const std::string& text) { std::ofstream(folder + "/" + name) << text; }

    // Clears a rectangle of the texture (bound at index 0 for it).
    void Fill(ZRenderTarget* target, ZGfxRect rect, u32 argb)
    {
        renderer->SetRenderTarget(0, target);
        device->Clear(true, false, argb, 1.0f, 0, &rect);
    }

    ZTempHome home;
    std::string folder;
};

// A channel of 0xAARRGGBB.
inline i32 Channel(u32 argb, i32 shift) { return i32((argb >> shift) & 0xFFu); }
}  // namespace render_test
